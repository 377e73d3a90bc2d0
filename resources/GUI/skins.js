// The program's skins. The script runs with "skin" (the user's choice),
// "product" and "platformName" set, and the skin manager reads each
// function below. "AlderThemeDark" is the dark variant; every other name
// gets the light one. Colours are [red, green, blue, alpha] from 0 to 1.
var dark = skin == "AlderThemeDark";

function pick(light, other) { return dark ? other : light; }
function grey(level, alpha) { return [level, level, level, alpha]; }

function accentuationColor() { return [0.0, 0.55, 0.85, 1]; }
function accentuationAlphaColor() { return [0.0, 0.55, 0.85, 0.3]; }
function invalidColor() { return [0.9, 0.2, 0.15, 1]; }
function dimensionLineColor() { return pick(grey(0.25, 1), grey(0.85, 1)); }
function dimensionLineSelectedColor() { return [0.0, 0.55, 0.85, 1]; }
function dimensionFrameColor() { return pick(grey(1, 1), grey(0.2, 1)); }
function dimensionFrameBorderColor() { return pick(grey(0.25, 1), grey(0.85, 1)); }
function dimensionFrameSelectedColor() { return [0.0, 0.55, 0.85, 1]; }
function dimensionFrameBorderSelectedColor() { return [0.0, 0.45, 0.7, 1]; }
function dimensionTextColor() { return pick(grey(0.15, 1), grey(0.9, 1)); }
function dimensionTextSelectedColor() { return grey(1, 1); }
function dimensionEditIcon() { return "editDimension.png"; }
function distanceLineColor() { return [0.85, 0.4, 0.1, 1]; }
function distanceFrameColor() { return pick(grey(1, 1), grey(0.2, 1)); }
function distanceTextColor() { return [0.85, 0.4, 0.1, 1]; }
function wallStrokeColor() { return pick(grey(0.2, 1), grey(0.9, 1)); }
function wallBelowStrokeColor() { return pick(grey(0.6, 1), grey(0.5, 1)); }
function wallStrokeWidth() { return pt(2); }
function wallStrokeSelectedWidth() { return 3; }
function wallFillWithHatching() { return false; }
function wallFillColor() { return pick(grey(0.45, 1), grey(0.7, 1)); }
function wallBelowFillColor() { return pick(grey(0.8, 0.6), grey(0.4, 0.6)); }
function wallFillInvalidColor() { return [0.9, 0.2, 0.15, 0.8]; }
function roomNameColor() { return pick(grey(0.2, 1), grey(0.9, 1)); }
function roomFillColor() { return pick([0.93, 0.9, 0.84, 1], [0.3, 0.3, 0.33, 1]); }
function roomBelowFillColor() { return pick([0.93, 0.9, 0.84, 0.4], [0.3, 0.3, 0.33, 0.4]); }
function roomFillInvalidColor() { return [0.9, 0.2, 0.15, 0.4]; }
function objectTopViewColor() { return pick(grey(0.3, 1), grey(0.85, 1)); }
function objectTopViewLineWidth() { return 0.1; }
function objectBayTopViewColor() { return pick(grey(0.3, 1), grey(0.85, 1)); }
function objectBayTopViewLineWidth() { return 1; }
function snapLineColor() { return [0.0, 0.55, 0.85, 0.8]; }
function groundMaterial() { return "ground_herbe_2.mat"; }
function guiFont() { return "Arial"; }
function view2DBackgroundImage() { return ""; }
function view2DBackgroundRepeatImage() { return false; }
function view2DBackgroundColor() { return pick([0.97, 0.97, 0.95, 1], [0.16, 0.17, 0.19, 1]); }
// From the widest grid step to the finest: each fainter than the last.
function gridDivision_0() { return pick([0.42, 0.5, 0.62, 1], [0.5, 0.55, 0.62, 1]); }
function gridDivision_1() { return pick([0.6, 0.67, 0.77, 1], [0.38, 0.41, 0.46, 1]); }
function gridDivision_2() { return pick([0.78, 0.82, 0.88, 1], [0.27, 0.29, 0.32, 1]); }
function gridDivision_3() { return pick([0.9, 0.92, 0.94, 1], [0.22, 0.23, 0.26, 1]); }
function thumbnailRatio() { return 4 / 3; }
function guiBarHeight() { return pt(44); }
function guiMenuIconMargin() { return 6; }
