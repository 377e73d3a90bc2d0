/*
 * Loads the skin by running a script in a throwaway TinyJS interpreter, and finds image files in
 * skin folders ordered from specific to general. A table ties each script variable to a property,
 * so loading is one loop that reads the values and a second that stores them. The points-to-pixels
 * factor links the two halves: the script's pt() scales sizes by it, and the file search uses it
 * to decide whether "@2x" images come first. The constructor therefore sets the instance pointer
 * and the factor before its first load. Path answers are cached, and a change of the simulated
 * device drops them.
 */
#include "Core/SkinManager/SkinManager.h"

#include "Core/Settings/Settings.h"
#include "Platform/FileHelper.h"
#include "Platform/ResourceLocator.h"
#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/ScriptReaders.h"
#include "Utilities/Log.h"
#include "Utilities/Stopwatch.h"
#include "Utilities/StringUtils.h"

#include <cmath>
#include <memory>
#include <variant>
#include <vector>

namespace core
{
namespace
{
// Not an owner: the constructor sets it and the destructor clears it. The script's pt() reaches
// the factor through it, since nativePt is static.
SkinManager* sInstance = nullptr;

// The function-local static is built on first use, so a source can be installed before a manager
// exists. The setter and productName() share it through the returned reference.
SkinManager::ProductNameSource& productNameSource()
{
    static SkinManager::ProductNameSource sSource;
    return sSource;
}

using Colour = SkinManager::Colour;
using KeyProperty = std::variant<SkinManager::Skin<Colour> SkinManager::*, SkinManager::Skin<float> SkinManager::*,
                                 SkinManager::Skin<std::string> SkinManager::*, SkinManager::Skin<bool> SkinManager::*>;
using KeyValue = std::variant<Colour, float, std::string, bool>;

// Ties a script variable to the property it fills. The variant alternative held in `property` also
// serves as the type tag: it selects the script reader in readKey and the value type in storeKey,
// so a new key needs only a table row and its property.
struct SkinKey
{
    const char* name;
    KeyProperty property;
};

// The skin variables in reading order.
const SkinKey kKeys[] = {
    {"accentuationColor", &SkinManager::accentuationColor},
    {"accentuationAlphaColor", &SkinManager::accentuationAlphaColor},
    {"invalidColor", &SkinManager::invalidColor},
    {"dimensionLineColor", &SkinManager::dimensionLineColor},
    {"dimensionLineSelectedColor", &SkinManager::dimensionLineSelectedColor},
    {"dimensionFrameColor", &SkinManager::dimensionFrameColor},
    {"dimensionFrameBorderColor", &SkinManager::dimensionFrameBorderColor},
    {"dimensionFrameSelectedColor", &SkinManager::dimensionFrameSelectedColor},
    {"dimensionFrameBorderSelectedColor", &SkinManager::dimensionFrameBorderSelectedColor},
    {"dimensionTextColor", &SkinManager::dimensionTextColor},
    {"dimensionTextSelectedColor", &SkinManager::dimensionTextSelectedColor},
    {"dimensionEditIcon", &SkinManager::dimensionEditIcon},
    {"distanceLineColor", &SkinManager::distanceLineColor},
    {"distanceFrameColor", &SkinManager::distanceFrameColor},
    {"distanceTextColor", &SkinManager::distanceTextColor},
    {"wallStrokeColor", &SkinManager::wallStrokeColor},
    {"wallBelowStrokeColor", &SkinManager::wallBelowStrokeColor},
    {"wallStrokeWidth", &SkinManager::wallStrokeWidth},
    {"wallStrokeSelectedWidth", &SkinManager::wallStrokeSelectedWidth},
    {"wallFillWithHatching", &SkinManager::wallFillWithHatching},
    {"wallFillColor", &SkinManager::wallFillColor},
    {"wallBelowFillColor", &SkinManager::wallBelowFillColor},
    {"wallFillInvalidColor", &SkinManager::wallFillInvalidColor},
    {"roomNameColor", &SkinManager::roomNameColor},
    {"roomFillColor", &SkinManager::roomFillColor},
    {"roomBelowFillColor", &SkinManager::roomBelowFillColor},
    {"roomFillInvalidColor", &SkinManager::roomFillInvalidColor},
    {"objectTopViewColor", &SkinManager::objectTopViewColor},
    {"objectTopViewLineWidth", &SkinManager::objectTopViewLineWidth},
    {"objectBayTopViewColor", &SkinManager::objectBayTopViewColor},
    {"objectBayTopViewLineWidth", &SkinManager::objectBayTopViewLineWidth},
    {"snapLineColor", &SkinManager::snapLineColor},
    {"groundMaterial", &SkinManager::groundMaterial},
    {"guiFont", &SkinManager::guiFont},
    {"view2DBackgroundImage", &SkinManager::view2DBackgroundImage},
    {"view2DBackgroundRepeatImage", &SkinManager::view2DBackgroundRepeatImage},
    {"view2DBackgroundColor", &SkinManager::view2DBackgroundColor},
    {"gridDivision_0", &SkinManager::gridDivision_0},
    {"gridDivision_1", &SkinManager::gridDivision_1},
    {"gridDivision_2", &SkinManager::gridDivision_2},
    {"gridDivision_3", &SkinManager::gridDivision_3},
    {"thumbnailRatio", &SkinManager::thumbnailRatio},
    {"guiBarHeight", &SkinManager::guiBarHeight},
    {"guiMenuIconMargin", &SkinManager::guiMenuIconMargin},
};

// Reads one variable from the interpreter, after the script has run. Visiting the member pointer
// picks the overload by its type alone; no manager is touched, so a failure here cannot alter a
// property.
KeyValue readKey(CTinyJS& engine, const SkinKey& key)
{
    struct Reader
    {
        CTinyJS& engine;
        const std::string name;
        KeyValue operator()(SkinManager::Skin<Colour> SkinManager::*) const
        {
            return utilities::evaluateScriptVector4(engine, name);
        }
        KeyValue operator()(SkinManager::Skin<float> SkinManager::*) const
        {
            return utilities::evaluateScriptNumber(engine, name);
        }
        KeyValue operator()(SkinManager::Skin<std::string> SkinManager::*) const
        {
            return utilities::evaluateScriptString(engine, name);
        }
        KeyValue operator()(SkinManager::Skin<bool> SkinManager::*) const
        {
            return utilities::evaluateScriptBool(engine, name);
        }
    };
    return std::visit(Reader{engine, key.name}, key.property);
}

// Writes a value through the key's member pointer. The value must hold the alternative matching
// the property's type, which readKey ensures by choosing its reader from the same pointer; with
// any other alternative std::get would throw std::bad_variant_access.
void storeKey(SkinManager& manager, const SkinKey& key, const KeyValue& value)
{
    std::visit(
        [&](auto member) {
            auto& property = manager.*member;
            using Value = std::decay_t<decltype(property.value())>;
            property.set(std::get<Value>(value));
        },
        key.property);
}

// Adds the value to the root scope, which makes it a global that the script can read by its bare
// name.
void addStringVariable(CTinyJS& engine, const char* name, const std::string& value)
{
    engine.rootScope->addChild(name, newStringVar(&engine, value), SCRIPTVARENTRY_DEFAULT);
}

// Asks the settings on each call instead of keeping a copy. An empty result is a legal answer: the
// script then sees an empty `skin`, and findSkinFile skips the folder without a name.
std::string currentSkin()
{
    if (Settings* settings = Settings::instance())
        return settings->getSkin();
    utilities::log(eLogLevelError, __FILE__, __LINE__, "SkinManager: no settings, the skin name is empty\n");
    return std::string();
}

std::string productName()
{
    // Calling an empty std::function would throw std::bad_function_call, so it is tested first.
    if (productNameSource())
        return productNameSource()();
    utilities::log(eLogLevelError, __FILE__, __LINE__, "SkinManager: no product name source, the product is empty\n");
    return std::string();
}
} // namespace

// The initial values stay in force if the first load fails: white colours, line widths of 1, a 4:3
// thumbnail ratio and zero bar sizes. Each property receives `this` as the owner of its change
// slot.
SkinManager::SkinManager()
    : accentuationColor(this, Colour(1, 1, 1, 1)),
      accentuationAlphaColor(this, Colour(1, 1, 1, 1)),
      invalidColor(this, Colour(1, 1, 1, 1)),
      dimensionLineColor(this, Colour(1, 1, 1, 1)),
      dimensionLineSelectedColor(this, Colour(1, 1, 1, 1)),
      dimensionFrameColor(this, Colour(1, 1, 1, 1)),
      dimensionFrameBorderColor(this, Colour(1, 1, 1, 1)),
      dimensionFrameSelectedColor(this, Colour(1, 1, 1, 1)),
      dimensionFrameBorderSelectedColor(this, Colour(1, 1, 1, 1)),
      dimensionTextColor(this, Colour(1, 1, 1, 1)),
      dimensionTextSelectedColor(this, Colour(1, 1, 1, 1)),
      dimensionEditIcon(this),
      distanceLineColor(this, Colour(1, 1, 1, 1)),
      distanceFrameColor(this, Colour(1, 1, 1, 1)),
      distanceTextColor(this, Colour(1, 1, 1, 1)),
      wallStrokeColor(this, Colour(1, 1, 1, 1)),
      wallBelowStrokeColor(this, Colour(1, 1, 1, 1)),
      wallStrokeWidth(this, 1.0f),
      wallStrokeSelectedWidth(this, 1.0f),
      wallFillWithHatching(this, false),
      wallFillColor(this, Colour(1, 1, 1, 1)),
      wallBelowFillColor(this, Colour(1, 1, 1, 1)),
      wallFillInvalidColor(this, Colour(1, 1, 1, 1)),
      roomNameColor(this, Colour(1, 1, 1, 1)),
      roomFillColor(this, Colour(1, 1, 1, 1)),
      roomBelowFillColor(this, Colour(1, 1, 1, 1)),
      roomFillInvalidColor(this, Colour(1, 1, 1, 1)),
      objectTopViewColor(this, Colour(1, 1, 1, 1)),
      objectTopViewLineWidth(this, 1.0f),
      objectBayTopViewColor(this, Colour(1, 1, 1, 1)),
      objectBayTopViewLineWidth(this, 1.0f),
      snapLineColor(this, Colour(1, 1, 1, 1)),
      groundMaterial(this),
      guiFont(this),
      view2DBackgroundImage(this),
      view2DBackgroundRepeatImage(this, false),
      view2DBackgroundColor(this, Colour(1, 1, 1, 1)),
      gridDivision_0(this, Colour(1, 1, 1, 1)),
      gridDivision_1(this, Colour(1, 1, 1, 1)),
      gridDivision_2(this, Colour(1, 1, 1, 1)),
      gridDivision_3(this, Colour(1, 1, 1, 1)),
      thumbnailRatio(this, 4.0f / 3.0f),
      guiBarHeight(this, 0.0f),
      guiMenuIconMargin(this, 0.0f)
{
    // Must come before loadSkin: nativePt takes the factor from this pointer and would use 0 while
    // it is null, turning every pt() size in the script into 0.
    sInstance = this;
    // The computed factor is kept apart from the public one, so setSimulatedDevice can return to
    // it without measuring the screen again.
    mComputedPointsToPixels = computePointsToPixels();
    pointsToPixels = mComputedPointsToPixels;
    // Registration is tried only here, so the settings have to exist before the manager for skin
    // changes to reach it.
    if (Settings* settings = Settings::instance())
        settings->addListener(this);
    else
        utilities::log(eLogLevelError, __FILE__, __LINE__, "SkinManager: no settings to follow\n");
    loadSkin();
}

SkinManager::~SkinManager()
{
    // Unregisters so the settings do not notify a destroyed manager; settings that are already
    // gone need nothing.
    if (Settings* settings = Settings::instance())
        settings->removeListener(this);
    sInstance = nullptr;
}

SkinManager* SkinManager::instance()
{
    return sInstance;
}

// Does not reload. The source is consulted during loadSkin, so it has to be installed before the
// manager is constructed to count in the first load.
void SkinManager::setProductNameSource(ProductNameSource source)
{
    productNameSource() = std::move(source);
}

void SkinManager::loadSkin()
{
    utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                   "************************* START LOAD skins.js TIME ************************\n");
    utilities::Stopwatch stopwatch;
    stopwatch.start();
    auto engine = std::make_unique<CTinyJS>();
    // The native functions and the three global strings below are in place before execute, because
    // the script may use them while it runs.
    engine->addNative("function print(text)", &utilities::nativePrint, nullptr, 3);
    engine->addNative("function pt(points)", &SkinManager::nativePt, nullptr, 3);

    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    if (!platform)
        utilities::log(eLogLevelError, __FILE__, __LINE__, "SkinManager: no platform object\n");
    addStringVariable(*engine, "skin", currentSkin());
    addStringVariable(*engine, "product", productName());
    addStringVariable(*engine, "platformName", platform ? platform->platformName() : std::string());

    std::string script;
    const std::string path = (platform ? platform->resourcePath() : std::string()) + "/GUI/skins.js";
    if (!platform::FileHelper::readFile(path, script))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't load skins.js");
    }
    else
    {
        try
        {
            engine->execute(script, "", 0, 0);
            // Every key is read before any is stored, so a failing key never
            // leaves a mixture of two skins.
            std::vector<KeyValue> values;
            values.reserve(std::size(kKeys));
            for (const SkinKey& key : kKeys)
            {
                KeyValue value = readKey(*engine, key);
                // The background image is kept as the skin file it names.
                if (key.property == KeyProperty(&SkinManager::view2DBackgroundImage))
                    value = resolvePath(std::get<std::string>(value), true);
                // Appending one value per key in table order keeps values[i] paired with kKeys[i],
                // which the storing loop relies on.
                values.push_back(std::move(value));
            }
            for (size_t index = 0; index < values.size(); ++index)
                storeKey(*this, kKeys[index], values[index]);
        }
        catch (CScriptException* e)
        {
            // The interpreter throws its exceptions by pointer, so the handler takes ownership to
            // free it. Errors from running the script and from reading a key both arrive here,
            // before the storing loop has begun.
            std::unique_ptr<CScriptException> owned(e);
            utilities::log(eLogLevelError, __FILE__, __LINE__, "%s\n", e->toString().c_str());
        }
    }
    utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                   "************************* LOAD skins.js TIME : %d ms ************************\n",
                   static_cast<int>(stopwatch.elapsedMs()));
    // Destroyed after the time was logged, so the logged figure leaves out the interpreter's
    // teardown.
    engine.reset();
}

// Both arguments are ignored: loadSkin asks the settings for the name again, so they must already
// return the new skin when they notify.
void SkinManager::onSkinChanged(Settings*, const std::string&)
{
    loadSkin();
}

// Changes the factor and empties the path cache without running the script, so sizes that went
// through pt() keep the factor of their load until the next loadSkin. The factor also steers
// isRetina: 0.4136 with a pixel ratio of 1 is not dense, with a ratio of 2 it gives 0.827 and is.
void SkinManager::setSimulatedDevice(platform::SimulatedDeviceType type)
{
    switch (type)
    {
    case platform::SimultatedTypeiPhoneSE:
        pointsToPixels = 0.41359919f;
        break;
    case platform::SimultatedTypeiPhone8:
    case platform::SimultatedTypeiPhoneX:
        pointsToPixels = 0.44171801f;
        break;
    case platform::SimultatedTypeiPhone8Plus:
        pointsToPixels = 0.46165600f;
        break;
    case platform::SimultatedTypeiPadLandscape:
    case platform::SimultatedTypeiPadPortrait:
        pointsToPixels = 0.48484799f;
        break;
    default:
        // Without this the factor of the last simulated device would stay.
        pointsToPixels = mComputedPointsToPixels;
        break;
    }
    // Cached answers chose between dense and plain files with the old factor.
    clearPathCache();
}

std::string SkinManager::resolvePath(const std::string& path, bool flag)
{
    // An empty name would turn the candidates into bare folder paths.
    if (path.empty())
        return std::string();
    std::pair<std::string, bool> key(path, flag);
    const auto cached = pathCache.find(key);
    if (cached != pathCache.end())
        return cached->second;
    std::string resolved;
    if (isRetina())
    {
        const std::string dense = toRetinaPath(path);
        resolved = findSkinFile(dense, flag);
        // When toRetinaPath left the name unchanged, a second search would only repeat the first.
        if (resolved.empty() && dense != path)
            resolved = findSkinFile(path, flag);
    }
    else
    {
        resolved = findSkinFile(path, flag);
    }
    // Misses are stored as "" too, so a file that does not exist costs one search and one round of
    // log lines. `resolved` is copied, not moved, because it is returned next.
    pathCache.emplace(std::move(key), resolved);
    return resolved;
}

std::string SkinManager::findSkinFile(const std::string& path, bool) const
{
    if (platform::FileHelper::fileExists(path))
        return path;
    const platform::ResourceLocator* locator = platform::ResourceLocator::instance();
    if (!locator)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "SkinManager: no resource locator to find \"%s\"\n",
                       path.c_str());
        return std::string();
    }
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    const std::string input = platform ? platform->inputTypeName() : std::string();
    const std::string device = platform ? platform->deviceTypeName() : std::string();
    const std::string skin = currentSkin();

    std::string candidate;
    // Looks for "/GUI/<folder>/<subFolder>" + path; the candidate text is what
    // is returned, the locator gets it without its leading "/" so that it
    // lands below the resource root and the downloaded-content folder.
    auto found = [&](const std::string& folder, const std::string& subFolder) {
        // `subFolder` is empty or ends in "/", and `path` is expected without a leading "/". Since
        // `candidate` is shared with the loop, it holds the matching text whenever found() returns
        // true.
        candidate.assign("/GUI/").append(folder).append("/").append(subFolder).append(path);
        return locator->exists(candidate.substr(1));
    };
    // A folder the platform does not name (no settings, an undefined device
    // type) has no candidates: its empty name would make "//" in them, which
    // the package reads as a shorter, less specific path.
    for (const std::string& folder : {skin, std::string("AlderDefault"), std::string("Common")})
    {
        if (folder.empty())
            continue;
        // With input "Touch" and device "Phone", each folder is tried as "Touch/Phone/", then
        // "Touch/", then directly: up to nine candidates over three folders. The folder is the
        // outer loop, so a general file of the current skin beats a device-specific one of
        // "AlderDefault".
        if (!input.empty() && !device.empty() && found(folder, input + "/" + device + "/"))
            return candidate;
        if (!input.empty() && found(folder, input + "/"))
            return candidate;
        if (found(folder, std::string()))
            return candidate;
    }
    // The last resort is the resource root. The "/" is added to the answer so it has the same form
    // as the folder candidates.
    if (locator->exists(path))
        return "/" + path;
    return std::string();
}

std::string SkinManager::toRetinaPath(const std::string& name)
{
    const std::vector<std::string> pieces = utilities::split(name, ".");
    if (pieces.size() == 2 && !isRetinaPath(pieces[0]))
        return pieces[0] + "@2x." + pieces[1];
    return name;
}

bool SkinManager::isRetinaPath(const std::string& text)
{
    return text.find("@2x") != std::string::npos;
}

// The comparison is strict, so a product of exactly 0.5 is not dense; without a platform object
// the answer is false.
bool SkinManager::isRetina() const
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    return platform && platform->devicePixelRatio() * pointsToPixels > 0.5;
}

// Modifies the caller's string and returns that same reference. The absolute form is made first
// because the URL step works on its result.
std::string& SkinManager::toAbsolutePath(std::string& path, bool asUrlPath)
{
    path = platform::FileHelper::absolutePath(path);
    if (asUrlPath)
        path = platform::FileHelper::localFileUrlPath(path);
    return path;
}

// Forgets misses as well as hits, so a file that has appeared since can be found by the next
// resolvePath.
void SkinManager::clearPathCache()
{
    pathCache.clear();
}

void SkinManager::nativePt(const CScriptVarScopeFncPtr& scope, void*)
{
    const double factor = sInstance ? sInstance->pointsToPixels : 0.0;
    CScriptNumber points = scope->parameter("points")->toScriptNumber().multiply(CScriptNumber(factor));
    // Rounding up keeps small positive sizes from vanishing: with a factor of 0.4545, pt(1) gives
    // 1 and pt(10) gives 4.545, hence 5. A product that is not a double needs no rounding.
    if (points.isDouble())
        points = CScriptNumber(std::ceil(points.doubleValue()));
    scope->setResult(newNumberVar(scope->getContext(), points));
}

double SkinManager::computePointsToPixels()
{
    constexpr double kDesktopDpi = 96.0;
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    if (!platform)
        utilities::log(eLogLevelError, __FILE__, __LINE__, "SkinManager: no platform object\n");
    double dpi = platform ? platform->dpi() : 0.0;
    int32_t shortSide = platform ? platform->smallestScreenSide() : 0;
    const int32_t deviceType = platform ? platform->deviceType() : platform::PlatformSpecifications::DeviceTypeUndefined;
    // Written as a negation so that a NaN dpi is caught too. The fallback ignores the device type
    // and gives 96 * 1.25 / 264, about 0.4545.
    if (!(dpi > 0.0) || shortSide <= 0)
    {
        // A zero or negative screen measure would give an infinite or NaN factor.
        utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                       "SkinManager: screen of %g dpi and %d pixels, using a 96 dpi desktop\n", dpi,
                       static_cast<int>(shortSide));
        return kDesktopDpi * 1.25 / 264.0;
    }
    // The short side in inches, which decides below whether the factor is reduced for a small
    // screen.
    const float size = static_cast<float>(shortSide) / static_cast<float>(dpi);
    const double base = dpi * 1.25;
    if (deviceType == platform::PlatformSpecifications::DeviceTypePhone)
    {
        double factor = base / 326.0;
        // Softens the reduction to half of the shortfall below 3 inches. A 326 dpi phone with a
        // 652 pixel short side measures 2 inches: 1.25 * (1 - 1/3 * 0.5) is about 1.04. At 3
        // inches the multiplier reaches 1, so there is no jump.
        if (size < 3.0f)
            factor *= 1.0f - (1.0f - size / 3.0f) * 0.5f;
        return factor;
    }
    double factor = base / 264.0;
    // Devices that are not phones shrink in full proportion below 6 inches. At 264 dpi and 1056
    // pixels the side is 4 inches, and 1.25 * 4/6 gives about 0.83.
    if (size < 6.0f)
        factor *= size / 6.0f;
    return factor;
}
} // namespace core
