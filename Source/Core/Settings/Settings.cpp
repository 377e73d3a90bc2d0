/*
 * Holds the user's preferences, tells listeners about changes and keeps the values in a
 * protocol-buffer file. Most setters go through change(), which compares, stores, notifies and
 * then saves. Loading runs the same setters with saving put off, so a whole file causes at most
 * one write. The overall graphical quality is not stored but derived from light scattering,
 * ambient occlusion and shadow count. The constructor sets starting values before a path is known;
 * save() writes nothing until there is one and the application is initialised.
 */
#include "Core/Settings/Settings.h"

#include "Core/Settings/SettingsListener.h"
#include "Core/SkinManager/SkinManager.h"
#include "Core/Trophies/Trophies.h"
#include "Core/core.pb.h"
#include "Engine3D/ShadowMapPool.h"
#include "Platform/FileHelper.h"
#include "Platform/GPUDriverCheck.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace core
{
namespace
{
Settings* gSettings = nullptr;

const char* const kDefaultSkin = "AlderThemeMilli";

// The valid ranges of the numbers the file holds. Window coordinates and
// sizes are 16-bit on the window systems the program runs on; smaller than
// the minimum size the interface cannot be used. CEL shading has the levels
// -1 (never set), 0 (off) and 1 (on); the shadow-map pool holds at most
// eight maps; the field of view is an angle strictly between 0 and 180
// degrees; MSAA runs with 1 to 16 samples. A project index of -1 reopens
// nothing.
constexpr int32_t kMaxWindowCoordinate = 32767;
constexpr int32_t kMinWindowSize = 200;
constexpr int32_t kMinCELShadingLevel = -1;
constexpr int32_t kMaxCELShadingLevel = 1;
constexpr int32_t kMaxShadowMaps = 8;
constexpr int32_t kMinFov = 1;
constexpr int32_t kMaxFov = 179;
constexpr int32_t kMaxMSAASamples = 16;

// A number of the file within [low, high], or, outside it, the replacement
// (by default the nearer bound) with one WARNING naming the field: a damaged
// or hand-edited file must not hand the setters, and the loops and buffers
// behind them, a value the program never writes.
int32_t checkedField(const char* field, int32_t value, int32_t low, int32_t high)
{
    if (value >= low && value <= high)
        return value;
    // The nearer bound is used: a window width of 50 in the range 200 to 32767 becomes 200.
    const int32_t used = std::clamp(value, low, high);
    utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                   "Settings file: %s %d is outside [%d, %d], %d is used instead", field, value, low, high, used);
    return used;
}

// For fields where the nearer bound would carry the wrong meaning: a quality of 5 must fall back
// to 0, while clamping to [0, 1] would turn it into the high preset.
int32_t checkedField(const char* field, int32_t value, int32_t low, int32_t high, int32_t replacement)
{
    if (value >= low && value <= high)
        return value;
    utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                   "Settings file: %s %d is outside [%d, %d], %d is used instead", field, value, low, high,
                   replacement);
    return replacement;
}

// The first field of view is the float just above 60 degrees (bits 0x42700001).
float initialFov()
{
    // The bits are copied because a plain 60 would give the neighbouring float. The file stores
    // this value as 60, so after a save and a load the angle is exactly 60.
    const uint32_t bits = 0x42700001u;
    float fov;
    std::memcpy(&fov, &bits, sizeof fov);
    return fov;
}

// The file keeps whole degrees, truncated toward zero; a value no int holds
// is clamped (not a number is 0) instead of overflowing the conversion.
int32_t storedFov(float fov)
{
    if (std::isnan(fov))
        return 0;
    // As a float this limit rounds up to 2147483648, the first value too large for the conversion.
    // The next float below it is 2147483520, which still fits.
    if (fov >= 2147483647.0f)
        return INT32_MAX;
    if (fov <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(fov);
}

// Without a platform instance no popup appears; the callers log the failure as well, so it still
// leaves a trace.
void showErrorPopup(const char* file, int line, const std::string& title, const std::string& text)
{
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->errorPopup(file, line, title, text);
}

template <typename Entries>
Settings::NewStatusMap mapOf(const Entries& entries)
{
    Settings::NewStatusMap map;
    for (const auto& entry : entries)
        map.emplace(entry.id(), entry.status()); // a repeated id keeps its first flag
    return map;
}
} // namespace

Settings::Settings(SettingsServices services) : mFov(this, initialFov()), mServices(std::move(services))
{
    // Set before the setters below run, so code they reach can already find this object through
    // instance().
    gSettings = this;
    const DevicePerformanceType type = computeGraphicsClass();
    // Medium and High start with the high preset, Low and Unknown with the low one. Both calls
    // below pass false, so starting values earn the user no trophy.
    const bool high = type == DevicePerformanceType::Medium || type == DevicePerformanceType::High;
    applyQualityPreset(high ? 1 : 0, false);
    setCELShading(0, false);
}

Settings::~Settings()
{
    // Cleared only by the object that is registered: if a newer Settings has taken the place, the
    // end of an older one must not remove it.
    if (gSettings == this)
        gSettings = nullptr;
}

Settings* Settings::instance()
{
    return gSettings;
}

const char* Settings::devicePerformanceTypeName(DevicePerformanceType type)
{
    // Without a default label, compilers can warn about a new enumerator that has no case here.
    // Unknown and values outside the enumeration share the last return.
    switch (type)
    {
    case DevicePerformanceType::Low:
        return "Low";
    case DevicePerformanceType::Medium:
        return "Medium";
    case DevicePerformanceType::High:
        return "High";
    case DevicePerformanceType::Unknown:
        break;
    }
    return "Unknown";
}

void Settings::addListener(SettingsListener* listener)
{
    mListeners.add(listener);
}

void Settings::removeListener(SettingsListener* listener)
{
    mListeners.remove(listener);
}

template <typename Callback>
void Settings::notify(Callback callback)
{
    mListeners.notify(callback);
}

template <typename T, typename Arg>
bool Settings::change(Setting<T>& setting, const T& value, void (SettingsListener::*callback)(Settings*, Arg))
{
    // An equal value stops here: nobody is told and nothing is written, which also ends the loop
    // when a listener sets the same value again.
    if (setting.get() == value)
        return false;
    // Stored before the listeners run, so one that reads the setting back sees the new value. The
    // save comes last and covers what the listeners changed in turn.
    setting.set(value);
    notify([&](SettingsListener& listener) { (listener.*callback)(this, setting.value()); });
    save();
    return true;
}

void Settings::notifyGraphicalQuality()
{
    const int quality = mGraphicalQuality.cachedValue();
    notify([&](SettingsListener& listener) { listener.onGraphicalQualityChanged(this, quality); });
}

bool Settings::loadFile(const std::string& path)
{
    utilities::log(eLogLevelDebug, __FILE__, __LINE__, "Settings::loadFile : \"%s\"", path.c_str());
    // Kept even when the file does not exist or cannot be used, because save() needs the path to
    // create or replace it.
    mFilePath = path;
    if (!platform::FileHelper::fileExists(path))
    {
        mFirstLaunch = true;
        return false;
    }
    // The file's existence alone decides this: a file that cannot be read or parsed does not count
    // as a first launch.
    mFirstLaunch = false;
    std::string bytes;
    if (!platform::FileHelper::readFile(path, bytes))
    {
        showErrorPopup(__FILE__, __LINE__, "Error", "Can't load settings.");
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't load settings from : \"%s\"", path.c_str());
        return false;
    }
    proto::core::Settings file;
    if (!file.ParseFromString(bytes))
    {
        // Keep the user's settings aside before any save can replace the file.
        const std::string kept = path + ".bad";
        const bool copied = platform::FileHelper::writeBytes(kept, bytes);
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't parse settings from : \"%s\", %s \"%s\"",
                       path.c_str(), copied ? "kept as" : "could not keep it as", kept.c_str());
        return false;
    }

    // Every setter that changes a value would write the file: one write at
    // the end serves them all.
    mDeferredSave = Deferral::Deferring;
    // Fields read without a has_ test are applied even when the file lacks them; the setter then
    // gets the message's default value.
    setCameraControl(file.camera_control());
    setSkin(file.skin());
    if (file.has_in_meters())
        setInMeters(file.in_meters());
    setRoomNameDisplayed(file.room_name_displayed());
    setWallCotationsDisplayed(file.wall_cotations_displayed());
    setSnap(file.snap());
    // The window fields go straight into their members, with no listener told and no save asked
    // for. Positions may be negative, as on a screen left of the main one: -1920 is kept as it is.
    mWindowX = checkedField("window_x", file.window_x(), -kMaxWindowCoordinate, kMaxWindowCoordinate);
    mWindowY = checkedField("window_y", file.window_y(), -kMaxWindowCoordinate, kMaxWindowCoordinate);
    mWindowWidth = checkedField("window_width", file.window_width(), kMinWindowSize, kMaxWindowCoordinate);
    mWindowHeight = checkedField("window_height", file.window_height(), kMinWindowSize, kMaxWindowCoordinate);
    mWindowMaximized = file.window_maximized();
    // Any quality but 1 is the low preset.
    if (file.has_graphical_quality_deprecated())
        applyQualityPreset(checkedField("graphical_quality_deprecated", file.graphical_quality_deprecated(), 0, 1, 0),
                           false);
    if (file.has_celshading())
        setCELShading(checkedField("celshading", file.celshading(), kMinCELShadingLevel, kMaxCELShadingLevel),
                      false);
    // Any value but 0 sets full screen.
    if (file.has_window_fullscreen())
        mWindowFullscreen = checkedField("window_fullscreen", file.window_fullscreen(), 0, 1, 1) != 0;
    if (file.has_project_index_to_load_at_start())
        setProjectIndexToLoadAtStart(
            checkedField("project_index_to_load_at_start", file.project_index_to_load_at_start(), -1, INT32_MAX));
    if (file.has_project_path_to_load_at_start())
        setProjectPathToLoadAtStart(file.project_path_to_load_at_start());
    if (file.has_projects_sorting())
        setProjectsSorting(checkedField("projects_sorting", file.projects_sorting(), 0, 3));
    // These single fields come after the preset and win over it: a file with quality 1 and an ssao
    // of false ends with the high preset's other values and no ambient occlusion. A field the file
    // lacks keeps what the preset or the constructor set.
    if (file.has_light_scattering())
        setLightScattering(file.light_scattering());
    if (file.has_ssao())
        setSSAO(file.ssao());
    if (file.has_max_shadows())
        setMaxShadows(checkedField("max_shadows", file.max_shadows(), 0, kMaxShadowMaps));
    if (file.has_fov())
        setFov(static_cast<float>(checkedField("fov", file.fov(), kMinFov, kMaxFov)));
    // 0 is the older files' "unset" and stands for one sample.
    if (file.has_nb_msaa_samples())
        setNbMSAASamples(file.nb_msaa_samples() == 0
                             ? 1
                             : checkedField("nb_msaa_samples", file.nb_msaa_samples(), 1, kMaxMSAASamples));
    if (file.has_gallery_user_logged())
        setGalleryUserLogged(file.gallery_user_logged());
    // Each map is replaced as a whole, so flags held before the load do not survive it.
    setObjectsNewStatus(mapOf(file.objects_new_status()));
    setCategoriesNewStatus(mapOf(file.categories_new_status()));

    // Comes after every field of the file, so that low-class graphics end with the low preset
    // whatever the file asks for.
    if (computeGraphicsClass() == DevicePerformanceType::Low)
        applyQualityPreset(0, false);
    // The deferral must be lifted before save() is called, or save() would only note the request
    // again and write nothing. A load in which no setter asked for a save leaves the file
    // untouched.
    const bool saveAsked = mDeferredSave == Deferral::Asked;
    mDeferredSave = Deferral::None;
    if (saveAsked)
        save();
    return true;
}

bool Settings::isInitialized()
{
    if (!mServices.isApplicationInitialized)
    {
        // Reported once per object, as save() asks this question on each call and would otherwise
        // fill the log.
        if (!mReportedNoInitializedQuestion)
        {
            mReportedNoInitializedQuestion = true;
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "Settings::save: nobody tells whether the application is initialised, not saving");
        }
        return false;
    }
    return mServices.isApplicationInitialized();
}

bool Settings::save()
{
    // Before the first load there is no file to write: the values reach it
    // with the first save after loading.
    if (!isInitialized() || mFilePath.empty())
        return true;
    // During a load the request is only noted, and loadFile() makes the write at its end. True
    // here means that nothing has failed, not that the file is written.
    if (mDeferredSave != Deferral::None)
    {
        mDeferredSave = Deferral::Asked;
        return true;
    }
    proto::core::Settings file;
    file.set_camera_control(mCameraControl.value());
    file.set_skin(mSkin.value());
    file.set_in_meters(mInMeters.value());
    file.set_room_name_displayed(mRoomNameDisplayed.value());
    file.set_wall_cotations_displayed(mWallCotationsDisplayed.value());
    file.set_snap(mSnap.value());
    file.set_window_x(mWindowX);
    file.set_window_y(mWindowY);
    file.set_window_width(mWindowWidth);
    file.set_window_height(mWindowHeight);
    file.set_window_maximized(mWindowMaximized);
    // The effective level is written, not the stored one: a stored 1 on graphics without CEL
    // shading reaches the file as 0.
    file.set_celshading(getCELShading());
    file.set_window_fullscreen(mWindowFullscreen ? 1 : 0);
    file.set_project_index_to_load_at_start(mProjectIndexToLoadAtStart);
    file.set_project_path_to_load_at_start(mProjectPathToLoadAtStart);
    file.set_projects_sorting(mProjectsSorting);
    // The deprecated quality field is read but not written: the values its preset stands for are
    // saved one by one from here on.
    file.set_light_scattering(mLightScattering.value());
    file.set_ssao(mSSAO.value());
    file.set_max_shadows(mMaxShadows.value());
    file.set_fov(storedFov(mFov.value()));
    file.set_nb_msaa_samples(mNbMSAASamples.value());
    file.set_gallery_user_logged(mGalleryUserLogged.value() != 0);
    for (const auto& [id, status] : mObjectsNewStatus.value())
    {
        proto::core::ObjectNewStatus* entry = file.add_objects_new_status();
        entry->set_id(id);
        entry->set_status(status);
    }
    for (const auto& [id, status] : mCategoriesNewStatus.value())
    {
        proto::core::CategoryNewStatus* entry = file.add_categories_new_status();
        entry->set_id(id);
        entry->set_status(status);
    }

    std::string bytes;
    if (!file.SerializeToString(&bytes) || !platform::FileHelper::writeFile(mFilePath, bytes))
    {
        // The values stay in memory, so the next save tries the complete set again.
        showErrorPopup(__FILE__, __LINE__, "ERROR", "Can't save settings, please free disk space on your storage.");
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't save settings in file : \"%s\"", mFilePath.c_str());
        return false;
    }
    // Reached only after a successful write; the service is optional.
    if (mServices.requestRepaint)
        mServices.requestRepaint();
    return true;
}

const std::string& Settings::getCameraControl() const
{
    return mCameraControl.get();
}

const std::string& Settings::getSkin() const
{
    return mSkin.get();
}

bool Settings::getInMeters() const
{
    return mInMeters.get();
}

bool Settings::getRoomNameDisplayed() const
{
    return mRoomNameDisplayed.get();
}

bool Settings::getWallCotationsDisplayed() const
{
    return mWallCotationsDisplayed.get();
}

bool Settings::getSnap() const
{
    return mSnap.get();
}

bool Settings::getMultiSelection() const
{
    // Without the service multi-selection counts as off.
    return mServices.isMultiSelectionActive && mServices.isMultiSelectionActive();
}

int Settings::getGraphicalQuality() const
{
    return mGraphicalQuality.get();
}

int Settings::getCELShading() const
{
    const int stored = mCELShading.get();
    // From the highest level there is, never from the stored value: a
    // setter may store any number.
    for (int level = std::min(stored, int(kMaxCELShadingLevel)); level >= 1; --level)
        if (mServices.isCELShadingAvailable && mServices.isCELShadingAvailable(level))
            return level;
    // Reached when no level from 1 up is available. A stored -1 or 0 passes through, so "never
    // set" stays distinct from "off", while a stored 1 or more counts as off.
    return stored <= 0 ? stored : 0;
}

bool Settings::getLightScattering() const
{
    return mLightScattering.get();
}

bool Settings::getSSAO() const
{
    return mSSAO.get();
}

int Settings::getMaxShadows() const
{
    return mMaxShadows.get();
}

float Settings::getFov() const
{
    return mFov.get();
}

int Settings::getNbMSAASamples() const
{
    return mNbMSAASamples.get();
}

bool Settings::getGalleryUserLogged() const
{
    return mGalleryUserLogged.get() != 0;
}

void Settings::setCameraControl(const std::string& control)
{
    // The value reaches the file with the next save.
    if (mCameraControl.get() == control)
        return;
    mCameraControl.set(control);
    notify([&](SettingsListener& listener) { listener.onCameraControlChanged(this, mCameraControl.value()); });
}

void Settings::setSkin(const std::string& skin)
{
    // The check comes before the comparison: asking for a name without "Alder" while the default
    // skin is active therefore changes nothing and tells nobody.
    const std::string name = skin.find("Alder") == std::string::npos ? kDefaultSkin : skin;
    if (mSkin.get() == name)
        return;
    // The steps of change() are written out here because the path cache has to be cleared between
    // storing the name and telling the listeners.
    mSkin.set(name);
    // Listeners, the skin manager's reload among them, resolve against the new skin.
    if (SkinManager* skinManager = SkinManager::instance())
        skinManager->clearPathCache();
    notify([&](SettingsListener& listener) { listener.onSkinChanged(this, mSkin.value()); });
    save();
}

void Settings::setInMeters(bool inMeters)
{
    change(mInMeters, inMeters, &SettingsListener::onInMetersChanged);
}

void Settings::setRoomNameDisplayed(bool displayed)
{
    change(mRoomNameDisplayed, displayed, &SettingsListener::onRoomNameDisplayedChanged);
}

void Settings::setWallCotationsDisplayed(bool displayed)
{
    change(mWallCotationsDisplayed, displayed, &SettingsListener::onWallCotationsDisplayedChanged);
}

void Settings::setSnap(bool snap)
{
    change(mSnap, snap, &SettingsListener::onSnapChanged);
}

void Settings::setMultiSelection(bool multiSelection)
{
    // The state belongs to the service and is neither kept nor saved here. Unlike with change(),
    // listeners are told even when the value is the one already in force.
    if (mServices.setMultiSelection)
        mServices.setMultiSelection(multiSelection);
    notify([&](SettingsListener& listener) { listener.onMultiSelectionChanged(this, multiSelection); });
}

// The trophy counts only changes that took effect and came from the user; the constructor and
// loadFile() pass false.
void Settings::setCELShading(int level, bool fromUser)
{
    // Compared with the stored level: the effective one may be lower.
    if (!change(mCELShading, level, &SettingsListener::onCELShadingChanged))
        return;
    if (fromUser)
        if (Trophies* trophies = Trophies::instance())
            trophies->incrementTrophy("innovateur", 1);
}

void Settings::setLightScattering(bool lightScattering)
{
    // The result of getGraphicalQuality() is dropped: the read has the derived quality worked out
    // now that one of its inputs changed, not when somebody next asks for it. The setters for
    // ambient occlusion and shadows do the same.
    if (change(mLightScattering, lightScattering, &SettingsListener::onLightScatteringChanged))
        getGraphicalQuality();
}

void Settings::setSSAO(bool ssao)
{
    if (change(mSSAO, ssao, &SettingsListener::onSSAOChanged))
        getGraphicalQuality();
}

void Settings::setMaxShadows(int maxShadows)
{
    if (change(mMaxShadows, maxShadows, &SettingsListener::onMaxShadowsChanged))
        getGraphicalQuality();
}

void Settings::setFov(float fov)
{
    change(mFov, fov, &SettingsListener::onFovChanged);
}

void Settings::setNbMSAASamples(int samples)
{
    // Without the service MSAA is taken as available. Where it is not, 0 is stored whatever was
    // asked for, and loadFile() reads that 0 as one sample.
    const bool available = !mServices.isMSAAAvailable || mServices.isMSAAAvailable();
    change(mNbMSAASamples, available ? samples : 0, &SettingsListener::onNbMSAASamplesChanged);
}

void Settings::setGalleryUserLogged(bool logged)
{
    change(mGalleryUserLogged, logged ? 1 : 0, &SettingsListener::onGalleryUserLoggedChanged);
}

void Settings::applyQualityPreset(int quality, bool fromUser)
{
    const bool high = quality == 1;
    // Any quality but 1 gives the low preset: both effects off, no shadow maps and 2 samples. Each
    // value that differs brings its own notification and save request.
    setLightScattering(high);
    setSSAO(high);
    // The high preset asks for every shadow map the graphics can hold.
    setMaxShadows(high ? engine3D::ShadowMapPool::instance().getMaxShadowMaps() : 0);
    setNbMSAASamples(high ? 8 : 2);
    // Read before the notification, which sends the cached quality and not a fresh one. Listeners
    // are told even when the preset changed no value.
    getGraphicalQuality();
    notifyGraphicalQuality();
    if (fromUser)
        if (Trophies* trophies = Trophies::instance())
            trophies->setTrophyValue("perfectionniste", 1);
}

int Settings::graphicalQualityBinding()
{
    // One feature is enough for quality 1: with only ambient occlusion on the result is 1, and 0
    // needs both effects off and no shadow maps. The sample count has no say in it.
    return mLightScattering.get() || mSSAO.get() || mMaxShadows.get() > 0 ? 1 : 0;
}

void Settings::graphicalQualitySlot()
{
    notifyGraphicalQuality();
}

void Settings::setRendererString(const std::string& renderer)
{
    // The class depends on this text, so it is worked out again after each change. Only a low
    // class touches the settings; otherwise the present values stay. loadFile() repeats the test,
    // so the low preset is applied whether the renderer or the file is known first.
    mRendererString = renderer;
    if (computeGraphicsClass() == DevicePerformanceType::Low)
        applyQualityPreset(0, false);
}

// The answer is Low or Medium. "Intel" may stand anywhere in the renderer text, so "Mesa Intel
// Graphics" is Low as well.
DevicePerformanceType Settings::computeGraphicsClass() const
{
    // Mesa's software rasterisers draw without graphics hardware: low, like Intel's.
    if (utilities::regexSearch("^.*Intel.*$", mRendererString) || qml::isSoftwareRenderer(mRendererString))
        return DevicePerformanceType::Low;
    return DevicePerformanceType::Medium;
}

bool Settings::setProjectIndexToLoadAtStart(int index)
{
    // Unlike change(), this setter and the two after it tell no listener and ask for a save even
    // when the value is the same. The result is false only when a write was tried and failed.
    mProjectIndexToLoadAtStart = index;
    return save();
}

bool Settings::setProjectPathToLoadAtStart(const std::string& path)
{
    mProjectPathToLoadAtStart = path;
    return save();
}

bool Settings::setProjectsSorting(int sorting)
{
    mProjectsSorting = sorting;
    return save();
}

Settings::NewStatusMap Settings::getObjectsNewStatus() const
{
    // Handed out as a copy: changes the caller makes to it come back only through
    // setObjectsNewStatus().
    return mObjectsNewStatus.get();
}

Settings::NewStatusMap Settings::getCategoriesNewStatus() const
{
    return mCategoriesNewStatus.get();
}

namespace
{
// A pointer tells three cases apart: null for an id without an entry, else the entry's true or
// false. It points into the map passed in, so it must not be kept after that entry is removed or
// the map replaced.
const bool* flagOf(const Settings::NewStatusMap& map, const std::string& id)
{
    const auto found = map.find(id);
    return found == map.end() ? nullptr : &found->second;
}
} // namespace

const bool* Settings::getObjectNewStatus(const std::string& id) const
{
    return flagOf(mObjectsNewStatus.get(), id);
}

const bool* Settings::getCategoryNewStatus(const std::string& id) const
{
    return flagOf(mCategoriesNewStatus.get(), id);
}

void Settings::setObjectsNewStatus(const NewStatusMap& map)
{
    // Stored without a save request, so a new map reaches the file with the next save that
    // something else causes. The categories below work the same way.
    mObjectsNewStatus.set(map);
}

void Settings::setCategoriesNewStatus(const NewStatusMap& map)
{
    mCategoriesNewStatus.set(map);
}

bool Settings::hasObjectsNewStatus() const
{
    // Asks whether there are entries, not what they say: a map whose flags are all false still
    // gives true.
    return !mObjectsNewStatus.get().empty();
}
} // namespace core
