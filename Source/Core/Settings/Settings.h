#pragma once

#include "Core/DatabaseManager/NewStatusStore.h"
#include "Core/Settings/SettingsServices.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/ListenerList.h"
#include "Utilities/Property.h"

#include <map>
#include <string>

namespace core
{
class SettingsListener;

// The graphics class picked from the renderer string.
enum class DevicePerformanceType
{
    Unknown = 0,
    Low = 1,
    Medium = 2,
    High = 3,
};

// The user's display, input and rendering-quality choices, the main window's
// geometry, the project to reopen and the catalogue's new-item marks, kept in
// one protocol-buffer file ("settings.proto" of the backup folder). A setter
// that changes a value tells the listeners, then saves. One instance per
// process; main thread only.
class Settings : public NewStatusStore
{
public:
    explicit Settings(SettingsServices services = {});
    ~Settings() override;
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    static Settings* instance();
    static const char* devicePerformanceTypeName(DevicePerformanceType type);

    // A listener added twice is called twice; removing it clears every entry,
    // and a listener removed during a notification is not called any more.
    void addListener(SettingsListener* listener);
    void removeListener(SettingsListener* listener);

    // Reads and applies the file at path, which later saves write. False for a
    // missing file (a first launch), an unreadable one and one that does not
    // parse (kept beside it as path + ".bad", nothing applied). A number
    // outside its valid range is brought within it, with one WARNING naming
    // the field. The changes write the file once, after the last field.
    bool loadFile(const std::string& path);
    // Writes every setting, whole or not at all. True without writing while
    // the application is not initialised or before the first load.
    bool save();

    const std::string& getCameraControl() const;
    const std::string& getSkin() const;
    bool getInMeters() const;
    bool getRoomNameDisplayed() const;
    bool getWallCotationsDisplayed() const;
    bool getSnap() const;
    bool getMultiSelection() const;
    int getGraphicalQuality() const;
    // The stored level lowered to the highest level the hardware runs.
    int getCELShading() const;
    bool getLightScattering() const;
    bool getSSAO() const;
    int getMaxShadows() const;
    float getFov() const;
    int getNbMSAASamples() const;
    bool getGalleryUserLogged() const;

    void setCameraControl(const std::string& control);
    // A name without "Alder" stands for "AlderThemeMilli".
    void setSkin(const std::string& skin);
    void setInMeters(bool inMeters);
    void setRoomNameDisplayed(bool displayed);
    void setWallCotationsDisplayed(bool displayed);
    void setSnap(bool snap);
    void setMultiSelection(bool multiSelection);
    void setCELShading(int level, bool fromUser);
    void setLightScattering(bool lightScattering);
    void setSSAO(bool ssao);
    void setMaxShadows(int maxShadows);
    void setFov(float fov);
    void setNbMSAASamples(int samples);
    void setGalleryUserLogged(bool logged);
    // 1 is the high preset, anything else the low one.
    void applyQualityPreset(int quality, bool fromUser);

    void setRendererString(const std::string& renderer);
    DevicePerformanceType computeGraphicsClass() const;

    NewStatusMap getObjectsNewStatus() const override;
    NewStatusMap getCategoriesNewStatus() const override;
    const bool* getObjectNewStatus(const std::string& id) const override;
    const bool* getCategoryNewStatus(const std::string& id) const override;
    void setObjectsNewStatus(const NewStatusMap& map) override;
    void setCategoriesNewStatus(const NewStatusMap& map) override;
    bool hasObjectsNewStatus() const override;

    int getWindowX() const { return mWindowX; }
    int getWindowY() const { return mWindowY; }
    int getWindowWidth() const { return mWindowWidth; }
    int getWindowHeight() const { return mWindowHeight; }
    bool getWindowMaximized() const { return mWindowMaximized; }
    bool getWindowFullscreen() const { return mWindowFullscreen; }
    void setWindowX(int x) { mWindowX = x; }
    void setWindowY(int y) { mWindowY = y; }
    void setWindowWidth(int width) { mWindowWidth = width; }
    void setWindowHeight(int height) { mWindowHeight = height; }
    void setWindowMaximized(bool maximized) { mWindowMaximized = maximized; }
    void setWindowFullscreen(bool fullscreen) { mWindowFullscreen = fullscreen; }

    // The project to reopen at start: its index in path order, and its path.
    // Both store, then save, and return the save's result.
    int getProjectIndexToLoadAtStart() const { return mProjectIndexToLoadAtStart; }
    bool setProjectIndexToLoadAtStart(int index);
    const std::string& getProjectPathToLoadAtStart() const { return mProjectPathToLoadAtStart; }
    bool setProjectPathToLoadAtStart(const std::string& path);

    // The order of the projects screen (0 to 3, as its list numbers them).
    // Stores, then saves, and returns the save's result.
    int getProjectsSorting() const { return mProjectsSorting; }
    bool setProjectsSorting(int sorting);

    bool isFirstLaunch() const { return mFirstLaunch; }
    void setFirstLaunch(bool firstLaunch) override { mFirstLaunch = firstLaunch; }

private:
    void emptySlot() {}
    int graphicalQualityBinding();
    void graphicalQualitySlot();

    template <typename T>
    using Setting = utilities::BasicProperty<T, Settings, &Settings::emptySlot>;
    using QualityProperty = utilities::Property<int, Settings, &Settings::graphicalQualityBinding,
                                                &Settings::graphicalQualitySlot>;

    // The common setter: stores a changed value, tells the listeners, saves.
    // False when the value was already set.
    template <typename T, typename Arg>
    bool change(Setting<T>& setting, const T& value, void (SettingsListener::*callback)(Settings*, Arg));
    template <typename Callback>
    void notify(Callback callback);
    void notifyGraphicalQuality();
    bool isInitialized();

    utilities::ListenerList<SettingsListener> mListeners;
    std::string mFilePath;

    Setting<std::string> mCameraControl{this, ""};
    Setting<std::string> mSkin{this, ""};
    Setting<bool> mInMeters{this, true};
    Setting<bool> mRoomNameDisplayed{this, false};
    Setting<bool> mWallCotationsDisplayed{this, true};
    Setting<bool> mSnap{this, true};
    Setting<int> mCELShading{this, -1};
    Setting<bool> mLightScattering{this, false};
    Setting<bool> mSSAO{this, true};
    Setting<int> mMaxShadows{this, 2};
    Setting<float> mFov;
    Setting<int> mNbMSAASamples{this, 1};
    Setting<int> mGalleryUserLogged{this, 0};
    QualityProperty mGraphicalQuality{this};
    Setting<NewStatusMap> mObjectsNewStatus{this};
    Setting<NewStatusMap> mCategoriesNewStatus{this};

    bool mFirstLaunch = true;
    int mWindowX = 0;
    int mWindowY = 0;
    int mWindowWidth = 1024;
    int mWindowHeight = 600;
    bool mWindowMaximized = false;
    bool mWindowFullscreen = false;
    int mProjectIndexToLoadAtStart = 0;
    std::string mProjectPathToLoadAtStart;
    int mProjectsSorting = 1;
    std::string mRendererString;

    SettingsServices mServices;
    bool mReportedNoInitializedQuestion = false;
    // While the file loads, saves are held back and made once at the end.
    enum class Deferral
    {
        None,
        Deferring,
        Asked,
    };
    Deferral mDeferredSave = Deferral::None;
};
} // namespace core
