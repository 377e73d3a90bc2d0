#pragma once

#include "Core/Settings/SettingsListener.h"
#include "Math/Vector4.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/BasicProperty.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

class CScriptVarScopeFnc;
template <typename T>
class CScriptVarPointer;

namespace core
{
// The process-wide skin: runs the resource package's "GUI/skins.js" in a
// fresh interpreter, reads its 44 variables into observable properties and
// holds the screen's points-to-pixels factor. Reloads whenever the skin
// setting changes. One instance, used from the GUI thread only.
class SkinManager : public SettingsListener
{
public:
    // Returns the edition name the skin script sees as `product`.
    using ProductNameSource = std::function<std::string()>;

    SkinManager();
    ~SkinManager();
    SkinManager(const SkinManager&) = delete;
    SkinManager& operator=(const SkinManager&) = delete;

    // The manager, or null before its construction and after its destruction.
    static SkinManager* instance();

    // Installed by the application; without it the script's `product` is "".
    static void setProductNameSource(ProductNameSource source);

    // Runs the skin script and stores the 44 values only when every one was
    // read; any failure is logged and leaves every property as it was.
    void loadSkin();
    void onSkinChanged(Settings* settings, const std::string& skin) override;

    // Forces the factor of a simulated device; the not-simulated type (and
    // any unknown one) restores the factor computed for this screen. Either
    // way the path cache is cleared, as its dense-or-not choices may change.
    void setSimulatedDevice(platform::SimulatedDeviceType type);

    // The skin-relative file name (controlPoint.webp, 3D/ruler.webp) turned
    // into the most specific variant the resources hold: the current skin,
    // then "AlderDefault", then "Common", each for this input and device type,
    // for this input type and for any, then the resource root. On a dense
    // screen the "@2x" form is looked for first. Answers, "" included, are
    // kept by (path, flag) until the cache is cleared; an empty path is "".
    std::string resolvePath(const std::string& path, bool flag);
    // The uncached search of resolvePath for one name (the flag is unused): a
    // path that exists in the file system comes back as it is, otherwise the
    // first candidate ("/GUI/<skin>/Touch/Phone/icon.png") that the
    // downloaded content or the package holds, or "".
    std::string findSkinFile(const std::string& path, bool flag) const;
    // "icon.png" -> "icon@2x.png"; a name without exactly one dot, or already
    // dense, comes back unchanged.
    static std::string toRetinaPath(const std::string& name);
    // True when the text contains "@2x".
    static bool isRetinaPath(const std::string& text);
    // True when device pixel ratio times the factor exceeds 0.5.
    bool isRetina() const;
    // Replaces the path by its absolute form and, with asUrlPath, then by the
    // path part of its file URL; returns it.
    static std::string& toAbsolutePath(std::string& path, bool asUrlPath);
    void clearPathCache();

    // The script's `pt(points)`: points times the factor, doubles rounded up.
    static void nativePt(const CScriptVarPointer<CScriptVarScopeFnc>& scope, void* userData);

    // The change slot of the properties: a change only makes their readers dirty.
    void emptySlot() {}

    template <typename T>
    using Skin = utilities::BasicProperty<T, SkinManager, &SkinManager::emptySlot>;
    using Colour = math::Vector4<float>;

    Skin<Colour> accentuationColor;
    Skin<Colour> accentuationAlphaColor;
    Skin<Colour> invalidColor;
    Skin<Colour> dimensionLineColor;
    Skin<Colour> dimensionLineSelectedColor;
    Skin<Colour> dimensionFrameColor;
    Skin<Colour> dimensionFrameBorderColor;
    Skin<Colour> dimensionFrameSelectedColor;
    Skin<Colour> dimensionFrameBorderSelectedColor;
    Skin<Colour> dimensionTextColor;
    Skin<Colour> dimensionTextSelectedColor;
    Skin<std::string> dimensionEditIcon;
    Skin<Colour> distanceLineColor;
    Skin<Colour> distanceFrameColor;
    Skin<Colour> distanceTextColor;
    Skin<Colour> wallStrokeColor;
    Skin<Colour> wallBelowStrokeColor;
    Skin<float> wallStrokeWidth;
    Skin<float> wallStrokeSelectedWidth;
    Skin<bool> wallFillWithHatching;
    Skin<Colour> wallFillColor;
    Skin<Colour> wallBelowFillColor;
    Skin<Colour> wallFillInvalidColor;
    Skin<Colour> roomNameColor;
    Skin<Colour> roomFillColor;
    Skin<Colour> roomBelowFillColor;
    Skin<Colour> roomFillInvalidColor;
    Skin<Colour> objectTopViewColor;
    Skin<float> objectTopViewLineWidth;
    Skin<Colour> objectBayTopViewColor;
    Skin<float> objectBayTopViewLineWidth;
    Skin<Colour> snapLineColor;
    Skin<std::string> groundMaterial;
    Skin<std::string> guiFont;
    Skin<std::string> view2DBackgroundImage;
    Skin<bool> view2DBackgroundRepeatImage;
    Skin<Colour> view2DBackgroundColor;
    Skin<Colour> gridDivision_0;
    Skin<Colour> gridDivision_1;
    Skin<Colour> gridDivision_2;
    Skin<Colour> gridDivision_3;
    Skin<float> thumbnailRatio;
    Skin<float> guiBarHeight;
    Skin<float> guiMenuIconMargin;

    // Screen points to pixels; other code reads it directly.
    double pointsToPixels = 0.0;
    // Resolved skin file paths by (path, flag).
    std::map<std::pair<std::string, bool>, std::string> pathCache;

private:
    // The factor of the platform's screen (a 96 dpi desktop when unknown).
    static double computePointsToPixels();

    double mComputedPointsToPixels = 0.0;
};
} // namespace core
