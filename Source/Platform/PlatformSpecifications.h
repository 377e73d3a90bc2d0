#pragma once

#include "Utilities/BasicProperty.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Set once by the start-up after it has opened a console for the "-console"
// option; while it is set, console output also goes to standard output.
// Nothing clears it.
extern bool consoleOutputEnabled;

namespace platform
{
class LinuxSpecifications;

// Device profiles the developer tools can simulate. The QML side sees the same numbers.
enum SimulatedDeviceType : int32_t
{
    SimultatedDeviceTypeNotSimulated = 0,
    SimultatedTypeiPhoneSE = 1,
    SimultatedTypeiPhone8 = 2,
    SimultatedTypeiPhone8Plus = 3,
    SimultatedTypeiPhoneX = 4,
    SimultatedTypeiPadLandscape = 5,
    SimultatedTypeiPadPortrait = 6,
};

// The one object through which the system asks the operating system and the
// device about itself: folders, language and country, version, screen, device
// type, safe zones, and the services that differ per platform (popups,
// dialogs, mail, printing, sharing). It is created once at start-up, as the
// platform's derived class, and reached everywhere through instance().
//
// Values that need the operating system are computed by the compute...
// operations the first time their getter finds the member empty, and kept for
// the rest of the run. A compute operation that leaves its member empty runs
// again at the next call. Everything runs on the GUI thread.
class PlatformSpecifications
{
public:
    // Values fixed: the QML side sees the same numbers.
    enum DeviceType : int32_t
    {
        DeviceTypeUndefined = 0,
        DeviceTypePhone = 1,
        DeviceTypeTablet = 2,
        DeviceTypeDesktop = 3,
    };
    enum InputType : int32_t
    {
        InputTypeUndefined = 0,
        InputTypeTouch = 1,
        InputTypeDesktop = 2,
    };
    // Requests of checkRuntimePermission.
    enum Permissions : int32_t
    {
        Initialize = 0,
        PickImageFromFile = 1,
        PickImageFromCamera = 2,
    };

    using AnalyticsParameters = std::map<std::string, std::string>;
    // Receives the answer to a runtime-permission request: (request, granted).
    using PlatformCallback = void (*)(int32_t request, int32_t granted);

    virtual ~PlatformSpecifications();

    PlatformSpecifications(const PlatformSpecifications&) = delete;
    PlatformSpecifications& operator=(const PlatformSpecifications&) = delete;

    // The process-wide object, or null before its construction and after its destruction.
    static PlatformSpecifications* instance();

    // The function that receives permission answers; null until the start-up installs it.
    static PlatformCallback platformCallback();

    // Asks for a runtime permission; the answer, if any, comes through the
    // platform callback. Nothing here.
    virtual void checkRuntimePermission(int32_t request);

    // The folder of the executable, with "/" separators.
    virtual std::string applicationDirectory() = 0;
    virtual bool usesImperialUnits() = 0;
    virtual void screenSize(int32_t& width, int32_t& height) = 0;
    virtual double devicePixelRatio() = 0;
    virtual int32_t smallestScreenSide() = 0;
    virtual std::string deviceName();

    // Developer tool: Undefined -> Phone -> Tablet -> Desktop -> Phone. Notifies
    // nobody; the application tells its listeners.
    virtual void SwitchDeviceType();
    virtual void setSimulatedDeviceType(SimulatedDeviceType type);
    // Stores the type as it is, without notification.
    virtual void setDeviceType(int32_t type);

    // Writes one INFO line with the event and its parameters in key order.
    virtual void analyticsLogEvent(const std::string& eventId, const AnalyticsParameters& parameters,
                                   bool timed);
    virtual void analyticsLogEvent(const std::string& eventId, bool timed);
    virtual void analyticsEndTimedEvent(const std::string& eventId,
                                        const AnalyticsParameters& parameters);
    virtual void analyticsEndTimedEvent(const std::string& eventId);

    // Hooks that receive WARNING and worse from the logger; they do nothing here.
    virtual void forwardLog(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void forwardTaggedLog(const std::string& tag, int32_t line, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // Advertising does not exist on this platform.
    virtual void initAdManager();
    virtual void displayAdBanner(bool show);
    virtual void setAdBannerId(const std::string& bannerId);
    virtual void displayAdInterstitial(const std::string& interstitialId);
    virtual void setAdInterstitialId(const std::string& interstitialId);
    virtual bool isAdInterstitialLoaded(std::string interstitialId);
    virtual void displayAdInspector();

    // Echoes a log entry (already ending in a line feed) to standard output
    // while consoleOutputEnabled is set, coloured by level when standard output
    // is a terminal. There is no debugger channel on this platform.
    virtual void consoleOutput(int32_t level, const char* text);

    virtual void killApp();

    // Hands the popup to forwardTaggedLog ("CRITICAL_POPUP: " + file), shows a
    // modal box with one OK button (the text on standard error when there is no
    // display, so that a headless start never waits for a click), then ends the
    // process with exit status -1 (255 as the shell sees it).
    virtual void criticalPopup(const char* file, int32_t line, const std::string& title,
                               const std::string& message);
    // The same with the tag "ERROR_POPUP: ", returning once the box is closed.
    virtual void errorPopup(const char* file, int32_t line, const std::string& title,
                            const std::string& message);
    // The box alone, nothing logged.
    virtual void messagePopup(const std::string& title, const std::string& message);
    // A modal box asking the question with Yes and No buttons, logged as
    // the popups are; true for Yes. Without a display nobody can answer: No.
    virtual bool questionPopup(const std::string& title, const std::string& message);

    virtual bool isARAvailable();

    // Cloud sync of projects does not exist on this platform.
    virtual void uploadProjectToCloud(const std::string& projectId, bool testConflict);
    virtual void deleteProjectFromCloud(const std::string& projectId);
    virtual void updateProjectsFromCloud();
    virtual std::string getCloudThumbnail(const std::string& projectId);
    virtual void getCloudVersion(const std::string& projectId);
    // Told of a project by its uuid: true when it is the current project
    // handed over (the application is being suspended), false when it was
    // just imported. Nothing on this platform.
    virtual void projectHook(const std::string& uuid, bool current);

    // Called in this order by the application start-up once it has read the command line.
    virtual void startupHookA();
    virtual void startupHookB();
    virtual void startupHookC();

    virtual bool isVideoRecordingAvailable();
    virtual void startScreenRecording();
    virtual void stopScreenRecording();

    // The project archive the user chose, or an empty string.
    virtual std::string openProjectFileDialog() = 0;
    // Lets the user pick where the prepared files go and puts them there.
    virtual void saveFilesAs(const std::vector<std::string>& files, bool removeSources) = 0;
    virtual void sendMail(const std::string& subject, const std::vector<std::string>& recipients,
                          const std::string& body, const std::vector<std::string>& attachments,
                          bool flag) = 0;
    virtual void printImage(const std::string& imagePath) = 0;
    // items are file paths or one URL; kind: 0 a gallery URL, 1 project
    // archives, 2 screenshots and plan images, 3 files of a model export.
    virtual void shareFiles(const std::vector<std::string>& items, int32_t kind);

    // -1: no automated test scenario.
    virtual int32_t testScenario();
    virtual void finishActivity();
    virtual void takeTestLabScreenshot(const std::string& name);
    virtual void showFullScreenPopup(const std::string& text);
    virtual void hideFullScreenPopup();

    // Mount root of the resource package ("/resources.obb"); the first call
    // finds and mounts the package, and ends the process when it cannot.
    std::string resourcePath();
    std::string userPath();
    // Folder of backups, settings and state files: Documents + "/" + application name.
    const std::string& backupPath();
    // The user's application-data folder + "/" + organisation + "/" + application.
    std::string internalStoragePath();
    std::string platformName();
    std::string versionName();
    std::string versionCode();
    // The user's language ("en", "de", "zh-Hans", "zh-Hant"); "en" when unknown.
    std::string language();
    // The user's country ("US", "DE", "CN" for every Chinese locale); "US" when unknown.
    std::string country();

    // The user's own temporary folder, with "/" separators and no trailing "/":
    // a folder only this user can enter, below the system temporary directory
    // ($TMPDIR or /tmp). Looked up on every call.
    std::string temporaryPath() const;

    DeviceType deviceType();
    // "Phone", "Tablet", "Desktop", or empty for any other type.
    std::string deviceTypeName();
    InputType inputType();
    // "Touch" for phones and tablets, "Desktop" for desktops, otherwise empty.
    std::string inputTypeName();
    double dpi();

    // The getters below record the read in the binding being evaluated, so
    // they belong to the GUI thread.
    SimulatedDeviceType simulatedDeviceType() const;
    // 0 until forceSafeZones was called; then the forced margin (skin units).
    float leftSafeZoneMargin() const;
    float rightSafeZoneMargin() const;
    float cornerLeftSafeZoneMargin() const;
    float cornerRightSafeZoneMargin() const;
    // Marks the safe zones as forced and stores the four margins; only values
    // that change make their readers dirty. Nothing clears the forced state.
    void forceSafeZones(float left, float right, float cornerLeft, float cornerRight);

protected:
    // Makes this object the process-wide instance and creates the platform's
    // folder services.
    PlatformSpecifications();

    // Installs the function that receives permission answers.
    static void setPlatformCallbackFunction(PlatformCallback callback);

    // The change slot of the properties: a change only makes their readers dirty.
    void emptySlot() {}

    virtual void computePlatformName();
    // Looks for "resources.obb" beside the executable, then in the installed
    // data folder, mounts it and stores its mount root; a missing or damaged
    // package is fatal.
    virtual void computeResourcePath(bool verifyDigest);
    virtual void computeUserPath() = 0;
    virtual void computeBackupPath();
    // Must set the language and the country.
    virtual void computeUserLanguage() = 0;
    virtual void computeDeviceType();
    // Must set the dpi.
    virtual void computeDpi() = 0;
    virtual void computeVersion();
    virtual void computeInternalStoragePath();

    // The folder of the installed program data, fixed when the program is built:
    // the second and last place where the resource package is looked for.
    virtual std::string installedDataDirectory();

    LinuxSpecifications& linuxSpecifications() { return *mLinuxSpecifications; }

    std::unique_ptr<LinuxSpecifications> mLinuxSpecifications;
    std::string mResourcePath;
    std::string mInternalStoragePath;
    std::string mBackupPath;
    std::string mUserPath;
    std::string mLanguage;
    std::string mCountry;
    std::string mPlatformName;
    std::string mVersionName;
    std::string mVersionCode;
    double mDpi = 0.0;
    int32_t mDeviceType = DeviceTypeUndefined;

    utilities::BasicProperty<bool, PlatformSpecifications, &PlatformSpecifications::emptySlot>
        mSafeZonesForced{this, false};
    utilities::BasicProperty<float, PlatformSpecifications, &PlatformSpecifications::emptySlot>
        mLeftSafeZoneMargin{this, 0.0f};
    utilities::BasicProperty<float, PlatformSpecifications, &PlatformSpecifications::emptySlot>
        mRightSafeZoneMargin{this, 0.0f};
    utilities::BasicProperty<float, PlatformSpecifications, &PlatformSpecifications::emptySlot>
        mCornerLeftSafeZoneMargin{this, 0.0f};
    utilities::BasicProperty<float, PlatformSpecifications, &PlatformSpecifications::emptySlot>
        mCornerRightSafeZoneMargin{this, 0.0f};
    utilities::BasicProperty<SimulatedDeviceType, PlatformSpecifications,
                             &PlatformSpecifications::emptySlot>
        mSimulatedDeviceType{this, SimultatedDeviceTypeNotSimulated};

private:
    // A failing look-up warns once per run rather than on every call.
    bool mLanguageWarned = false;
    bool mCountryWarned = false;
};
} // namespace platform
