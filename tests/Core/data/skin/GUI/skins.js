// Test skin: "AlderThemeDark" gives the second set of values, every other
// skin name the first. Colours carry their key's table position / 64 first.
var dark = skin == "AlderThemeDark";
print("loading " + skin);

function pick(light, other) { return dark ? other : light; }
function colour(n) { return pick([n / 64, 0.5, 0.25, 1], [n / 64, 0.25, 0.5, 0.75]); }

function accentuationColor() { return colour(1); }
function accentuationAlphaColor() { return colour(2); }
function invalidColor() { return colour(3); }
function dimensionLineColor() { return colour(4); }
function dimensionLineSelectedColor() { return colour(5); }
function dimensionFrameColor() { return colour(6); }
function dimensionFrameBorderColor() { return colour(7); }
function dimensionFrameSelectedColor() { return colour(8); }
function dimensionFrameBorderSelectedColor() { return colour(9); }
function dimensionTextColor() { return colour(10); }
function dimensionTextSelectedColor() { return colour(11); }
function dimensionEditIcon() { return product + pick("/editDimension.png", "/editDimensionDark.png"); }
function distanceLineColor() { return colour(13); }
function distanceFrameColor() { return colour(14); }
function distanceTextColor() { return colour(15); }
function wallStrokeColor() { return colour(16); }
function wallBelowStrokeColor() { return colour(17); }
function wallStrokeWidth() { return pt(pick(4, 10)); }
function wallStrokeSelectedWidth() { return pick(2.5, 3.5); }
function wallFillWithHatching() { return dark; }
function wallFillColor() { return colour(21); }
function wallBelowFillColor() { return colour(22); }
function wallFillInvalidColor() { return colour(23); }
function roomNameColor() { return colour(24); }
function roomFillColor() { return colour(25); }
function roomBelowFillColor() { return colour(26); }
function roomFillInvalidColor() { return colour(27); }
function objectTopViewColor() { return colour(28); }
function objectTopViewLineWidth() { return pick(0.1, 0.2); }
function objectBayTopViewColor() { return colour(30); }
function objectBayTopViewLineWidth() { return pick(1, 2); }
function snapLineColor() { return colour(32); }
function groundMaterial() { return pick("grass", "concrete"); }
function guiFont() { return platformName == "Windows" ? "Segoe UI" : "Sans"; }
function view2DBackgroundImage() { return pick("paper.png", "night.png"); }
function view2DBackgroundRepeatImage() { return !dark; }
function view2DBackgroundColor() { return colour(37); }
function gridDivision_0() { return pick([100, 1, 0.5, 1], [100, 2, 0.5, 1]); }
function gridDivision_1() { return pick([10, 1, 0.25, 1], [10, 2, 0.25, 1]); }
function gridDivision_2() { return pick([1, 1, 0.125, 1], [1, 2, 0.125, 1]); }
function gridDivision_3() { return pick(["0.5", "1", "0.0625", "1"], ["0.5", "2", "0.0625", "1"]); }
function thumbnailRatio() { return pick(4 / 3, 16 / 9); }
function guiBarHeight() { return pt(pick(100, 50)); }
function guiMenuIconMargin() { return pick(6, 8); }
