/*
 * Answers what the rest of the program asks about the machine it runs on: folders, names,
 * language, device and input type, dpi and safe zone margins; it also shows popups and writes to
 * the console. Many values are computed on first use: the getter finds its member empty, 0 or
 * undefined, calls the matching compute method and returns the stored result from then on. Some
 * folders come from LinuxSpecifications, while the resource path comes from mounting a package
 * through PackageManager, which must exist by then. Calls for ads, cloud projects and screen
 * recording do nothing or return a fixed value.
 */
#include "Platform/PlatformSpecifications.h"

#include "Platform/FileHelper.h"
#include "Platform/LinuxSpecifications.h"
#include "Platform/Logger.h"
#include "Platform/PackageManager.h"
#include "Utilities/StringUtils.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <boost/filesystem/operations.hpp>
#include <boost/system/error_code.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

bool consoleOutputEnabled = false;

namespace platform
{
namespace
{
PlatformSpecifications* gSpecifications = nullptr;
// Not tied to the object: a callback stays registered when the instance is destroyed.
PlatformSpecifications::PlatformCallback gPlatformCallback = nullptr;

const char kPackageName[] = "resources.obb";
const char kFatalErrorTitle[] = "Fatal Error";

// Console colours by level, DEBUG to ERROR: blue on white, green, cyan, dark
// yellow twice, red twice. FATAL and unknown levels keep the current colour.
const char* const kLevelColours[] = {
    "\033[34;107m", "\033[32m", "\033[36m", "\033[33m", "\033[33m", "\033[31m", "\033[31m",
};
const char kDefaultColour[] = "\033[0m";

std::string systemTemporaryDirectory()
{
    // The overload taking an error code returns instead of throwing; "/tmp" stands in when no
    // usable folder is found.
    boost::system::error_code error;
    const boost::filesystem::path path = boost::filesystem::temp_directory_path(error);
    std::string text = error ? std::string("/tmp") : path.generic_string();
    text = utilities::replaceAll(text, "\\", "/");
    // The caller appends "/" and a name, so "/var/tmp/" becomes "/var/tmp"; the size test leaves
    // the root "/" alone.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// True when the path is a real directory (not a symbolic link) that belongs to
// this user and that nobody else may enter.
bool isPrivateDirectory(const std::string& path)
{
    struct stat info;
    // lstat looks at a link itself, where stat would follow it and judge the folder it points to.
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    // 077 selects the group and other bits: 0755 leaves 055, so the folder is narrowed to 0700,
    // and only a failed chmod refuses it. The function can therefore change the folder it tests.
    if ((info.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

// True when a box can be shown and somebody can close it: a widget
// application on a real display. Without one (before the application object
// exists, under the offscreen or minimal platforms) a box would never open or
// never be closed.
bool canShowMessageBox()
{
    // A null instance and a console or plain GUI application both fail the cast; QMessageBox is a
    // widget and needs a QApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// A modal box without owner window and with one OK button; standard error
// when no box can be shown. What a box said is logged too: once closed, it
// leaves no other trace of what the user was told.
void showMessageBox(const std::string& title, const std::string& message)
{
    if (!canShowMessageBox())
    {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
        std::fflush(stderr);
        return;
    }
    Logger::log(Logger::instance(), eLogLevelInfo, __FILE__, __LINE__, "Popup \"%s\": %s", title.c_str(),
                message.c_str());
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title),
                    QString::fromStdString(message), QMessageBox::Ok);
    // exec runs its own event loop, so timers and queued calls keep being handled while the box is
    // open, and the caller waits here until it is closed.
    box.exec();
}
} // namespace

PlatformSpecifications::PlatformSpecifications()
{
    // Registered before LinuxSpecifications is built, so instance already returns this object
    // during that construction.
    gSpecifications = this;
    mLinuxSpecifications = std::make_unique<LinuxSpecifications>();
}

PlatformSpecifications::~PlatformSpecifications()
{
    mLinuxSpecifications.reset();
    if (gSpecifications == this)
        gSpecifications = nullptr;
}

PlatformSpecifications* PlatformSpecifications::instance()
{
    return gSpecifications;
}

PlatformSpecifications::PlatformCallback PlatformSpecifications::platformCallback()
{
    return gPlatformCallback;
}

void PlatformSpecifications::setPlatformCallbackFunction(PlatformCallback callback)
{
    gPlatformCallback = callback;
}

void PlatformSpecifications::checkRuntimePermission(int32_t) {}

std::string PlatformSpecifications::deviceName()
{
    return std::string();
}

void PlatformSpecifications::SwitchDeviceType()
{
    // Steps to the next value and wraps from Desktop to Phone, which relies on consecutive enum
    // values with Desktop the last. The result stands in for the computed type until it is changed
    // again.
    mDeviceType = mDeviceType == DeviceTypeDesktop ? DeviceTypePhone : mDeviceType + 1;
    Logger::log(Logger::instance(), eLogLevelInfo, __FILE__, __LINE__, "[SwitchDeviceType] type : %d",
                mDeviceType);
}

void PlatformSpecifications::setSimulatedDeviceType(SimulatedDeviceType type)
{
    mSimulatedDeviceType.set(type);
}

void PlatformSpecifications::setDeviceType(int32_t type)
{
    // Setting DeviceTypeUndefined makes the next deviceType call compute the type again.
    mDeviceType = type;
}

void PlatformSpecifications::analyticsLogEvent(const std::string& eventId,
                                               const AnalyticsParameters& parameters, bool)
{
    // Two parameters become "a":"1", "b":"2". The log line is all that comes of the event, and the
    // timed flag has no effect.
    std::string text;
    for (const auto& parameter : parameters) // a std::map iterates in key order
    {
        if (!text.empty())
            text += ", ";
        text += utilities::format("\"%s\":\"%s\"", parameter.first.c_str(), parameter.second.c_str());
    }
    Logger::log(Logger::instance(), eLogLevelInfo, __FILE__, __LINE__,
                "analyticsLogEvent eventId=\"%s\" parameters=[%s]", eventId.c_str(), text.c_str());
}

void PlatformSpecifications::analyticsLogEvent(const std::string& eventId, bool timed)
{
    analyticsLogEvent(eventId, AnalyticsParameters(), timed);
}

void PlatformSpecifications::analyticsEndTimedEvent(const std::string&, const AnalyticsParameters&) {}

void PlatformSpecifications::analyticsEndTimedEvent(const std::string& eventId)
{
    analyticsEndTimedEvent(eventId, AnalyticsParameters());
}

void PlatformSpecifications::forwardLog(const char*, ...) {}

void PlatformSpecifications::forwardTaggedLog(const std::string&, int32_t, const char*, ...) {}

void PlatformSpecifications::initAdManager() {}
void PlatformSpecifications::displayAdBanner(bool) {}
void PlatformSpecifications::setAdBannerId(const std::string&) {}
void PlatformSpecifications::displayAdInterstitial(const std::string&) {}
void PlatformSpecifications::setAdInterstitialId(const std::string&) {}

bool PlatformSpecifications::isAdInterstitialLoaded(std::string)
{
    return false;
}

void PlatformSpecifications::displayAdInspector() {}

void PlatformSpecifications::consoleOutput(int32_t level, const char* text)
{
    if (!consoleOutputEnabled || !text)
        return;
    // Colour codes go only to a terminal; in a redirected file or pipe they would appear as stray
    // characters.
    const bool terminal = isatty(STDOUT_FILENO) == 1;
    // As an unsigned number a negative level becomes huge, so one comparison rejects both ends: -1
    // turns into 4294967295, far above the 7 colours.
    const uint32_t index = static_cast<uint32_t>(level);
    if (terminal && index < sizeof(kLevelColours) / sizeof(kLevelColours[0]))
        std::fputs(kLevelColours[index], stdout);
    std::fputs(text, stdout);
    if (terminal)
        std::fputs(kDefaultColour, stdout);
    std::fflush(stdout);
}

void PlatformSpecifications::killApp() {}

// Does not return: the process ends once the box is closed or the text has gone to standard error.
// exit runs static destructors and atexit handlers, but not the destructors of the callers' local
// objects.
void PlatformSpecifications::criticalPopup(const char* file, int32_t line, const std::string& title,
                                           const std::string& message)
{
    // A null file is replaced by an empty text, since adding a null pointer to a string is
    // undefined.
    forwardTaggedLog(std::string("CRITICAL_POPUP: ") + (file ? file : ""), line, "%s %s",
                     title.c_str(), message.c_str());
    showMessageBox(title, message);
    std::exit(-1);
}

// Unlike criticalPopup it returns, so the caller must be able to go on without what failed.
void PlatformSpecifications::errorPopup(const char* file, int32_t line, const std::string& title,
                                        const std::string& message)
{
    forwardTaggedLog(std::string("ERROR_POPUP: ") + (file ? file : ""), line, "%s %s", title.c_str(),
                     message.c_str());
    showMessageBox(title, message);
}

void PlatformSpecifications::messagePopup(const std::string& title, const std::string& message)
{
    showMessageBox(title, message);
}

bool PlatformSpecifications::questionPopup(const std::string& title, const std::string& message)
{
    // Logged before the display check, so a question that nobody could see still leaves a record.
    Logger::log(Logger::instance(), eLogLevelInfo, __FILE__, __LINE__, "Question \"%s\": %s", title.c_str(),
                message.c_str());
    // False means either refused or not asked, and callers cannot tell the two apart.
    if (!canShowMessageBox())
        return false;
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(message),
                    QMessageBox::Yes | QMessageBox::No);
    // Enter picks No, and closing the box without a choice is not Yes either.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool PlatformSpecifications::isARAvailable()
{
    return false;
}

void PlatformSpecifications::uploadProjectToCloud(const std::string&, bool) {}
void PlatformSpecifications::deleteProjectFromCloud(const std::string&) {}
void PlatformSpecifications::updateProjectsFromCloud() {}

std::string PlatformSpecifications::getCloudThumbnail(const std::string&)
{
    return std::string();
}

void PlatformSpecifications::getCloudVersion(const std::string&) {}
void PlatformSpecifications::projectHook(const std::string&, bool) {}
void PlatformSpecifications::startupHookA() {}
void PlatformSpecifications::startupHookB() {}
void PlatformSpecifications::startupHookC() {}

bool PlatformSpecifications::isVideoRecordingAvailable()
{
    return false;
}

void PlatformSpecifications::startScreenRecording() {}
void PlatformSpecifications::stopScreenRecording() {}

void PlatformSpecifications::shareFiles(const std::vector<std::string>& items, int32_t kind)
{
    mLinuxSpecifications->shareFiles(items, kind);
}

int32_t PlatformSpecifications::testScenario()
{
    return -1;
}

void PlatformSpecifications::finishActivity() {}
void PlatformSpecifications::takeTestLabScreenshot(const std::string&) {}
void PlatformSpecifications::showFullScreenPopup(const std::string&) {}
void PlatformSpecifications::hideFullScreenPopup() {}

void PlatformSpecifications::computePlatformName()
{
    // Kept as the other platforms' code and the skin scripts know the desktop build.
    mPlatformName = "Windows";
}

std::string PlatformSpecifications::installedDataDirectory()
{
    return HD_INSTALLED_DATA_DIRECTORY;
}

void PlatformSpecifications::computeResourcePath(bool verifyDigest)
{
    // Only the executable's folder and the installed data folder: a package
    // found in some parent folder (writable by others) would serve the whole
    // user interface and its scripts.
    std::string candidate;
    // The order decides: a package beside the executable hides an installed one. The search does
    // not resume if the chosen file then fails to mount.
    for (const std::string& directory : {applicationDirectory(), installedDataDirectory()})
    {
        if (directory.empty())
            continue;
        const std::string path = directory + "/" + kPackageName;
        if (FileHelper::fileExists(path))
        {
            candidate = path;
            break;
        }
    }
    if (candidate.empty())
    {
        criticalPopup(__FILE__, __LINE__, kFatalErrorTitle, "Can't find resources.obb");
        return;
    }

    PackageManager* manager = PackageManager::instance();
    if (!manager)
    {
        criticalPopup(__FILE__, __LINE__, kFatalErrorTitle,
                      "Can't mount resources.obb: no package manager");
        return;
    }
    // The mount name drops the folder, so a candidate from either place becomes "/resources.obb",
    // the prefix that package paths start with.
    mResourcePath = manager->mount(candidate, verifyDigest);
    if (mResourcePath.empty())
    {
        std::string message = PackageManager::errorString(manager->lastError());
        // Only possible when verifyDigest is true, because the digest is not compared otherwise.
        if (manager->lastError() == PackageManager::ePackageErrorCorrupted)
            message += "\nPlease check that you have enough free space on your device and reinstall "
                       "the application.";
        criticalPopup(__FILE__, __LINE__, kFatalErrorTitle, message);
        return;
    }
    // The resource path names the mounted package, not a folder of the disk.
    consoleOutput(eLogLevelInfo, utilities::format("[computeResourcePath] package %s mounted as %s\n",
                                                   candidate.c_str(), mResourcePath.c_str())
                                     .c_str());
}

void PlatformSpecifications::computeBackupPath()
{
    mBackupPath = mLinuxSpecifications->documentsAppPath();
    Logger::log(Logger::instance(), eLogLevelInfo, __FILE__, __LINE__, "[computeBackupPath] path : %s",
                mBackupPath.c_str());
}

void PlatformSpecifications::computeDeviceType()
{
    // 0.0 marks a dpi not yet computed. It is filled here too, though the type does not depend on
    // it, so one call settles both.
    if (mDpi == 0.0)
        computeDpi();
    // A desktop is always a desktop, whatever its screen.
    mDeviceType = DeviceTypeDesktop;
    consoleOutput(eLogLevelInfo,
                  utilities::format("[computeDeviceType] path : %d\n", DeviceTypeDesktop).c_str());
}

void PlatformSpecifications::computeVersion()
{
    // Both fields are set together, so whichever getter comes first fills the other.
    mVersionName = "1.0.0";
    mVersionCode = "1";
}

void PlatformSpecifications::computeInternalStoragePath()
{
    mInternalStoragePath = mLinuxSpecifications->localAppDataPath();
    Logger::log(Logger::instance(), eLogLevelInfo, __FILE__, __LINE__,
                "[computeInternalStoragePath] path : %s", mInternalStoragePath.c_str());
}

std::string PlatformSpecifications::resourcePath()
{
    // The first call mounts without the digest check; the digest is compared only if
    // computeResourcePath(true) ran before anything asked for the path.
    if (mResourcePath.empty())
        computeResourcePath(false);
    return mResourcePath;
}

std::string PlatformSpecifications::userPath()
{
    if (mUserPath.empty())
        computeUserPath();
    return mUserPath;
}

const std::string& PlatformSpecifications::backupPath()
{
    if (mBackupPath.empty())
        computeBackupPath();
    // A reference to the member, valid while this object lives; the other path getters return
    // copies.
    return mBackupPath;
}

std::string PlatformSpecifications::internalStoragePath()
{
    if (mInternalStoragePath.empty())
        computeInternalStoragePath();
    return mInternalStoragePath;
}

std::string PlatformSpecifications::platformName()
{
    if (mPlatformName.empty())
        computePlatformName();
    return mPlatformName;
}

std::string PlatformSpecifications::versionName()
{
    if (mVersionName.empty())
        computeVersion();
    return mVersionName;
}

std::string PlatformSpecifications::versionCode()
{
    if (mVersionCode.empty())
        computeVersion();
    return mVersionCode;
}

std::string PlatformSpecifications::language()
{
    // computeUserLanguage runs again at each call while no language is found. The fallback is not
    // stored in mLanguage, so a language found later still takes over; the flag limits the warning
    // to one.
    if (mLanguage.empty())
        computeUserLanguage();
    if (!mLanguage.empty())
        return mLanguage;
    if (!mLanguageWarned)
    {
        mLanguageWarned = true;
        Logger::log(Logger::instance(), eLogLevelWarning, __FILE__, __LINE__,
                    "Can't find the current language of the device!!!\nSwitch to english.");
    }
    return "en";
}

std::string PlatformSpecifications::country()
{
    // Works like language, but with its own warning flag, so a missing country is reported even
    // after a missing language was.
    if (mCountry.empty())
        computeUserLanguage();
    if (!mCountry.empty())
        return mCountry;
    if (!mCountryWarned)
    {
        mCountryWarned = true;
        Logger::log(Logger::instance(), eLogLevelWarning, __FILE__, __LINE__,
                    "Can't find the current country of the device!!!\nSwitch to US.");
    }
    return "US";
}

PlatformSpecifications::DeviceType PlatformSpecifications::deviceType()
{
    // Desktop unless SwitchDeviceType or setDeviceType stored another value; a stored value is
    // returned without a range check.
    if (mDeviceType == DeviceTypeUndefined)
        computeDeviceType();
    return static_cast<DeviceType>(mDeviceType);
}

std::string PlatformSpecifications::deviceTypeName()
{
    switch (deviceType())
    {
    case DeviceTypePhone:
        return "Phone";
    case DeviceTypeTablet:
        return "Tablet";
    case DeviceTypeDesktop:
        return "Desktop";
    default:
        return std::string();
    }
}

PlatformSpecifications::InputType PlatformSpecifications::inputType()
{
    // Derived at each call and not stored, so it follows a change of device type at once.
    switch (deviceType())
    {
    case DeviceTypePhone:
    case DeviceTypeTablet:
        return InputTypeTouch;
    case DeviceTypeDesktop:
        return InputTypeDesktop;
    default:
        return InputTypeUndefined;
    }
}

std::string PlatformSpecifications::inputTypeName()
{
    switch (inputType())
    {
    case InputTypeTouch:
        return "Touch";
    case InputTypeDesktop:
        return "Desktop";
    default:
        return std::string();
    }
}

double PlatformSpecifications::dpi()
{
    if (mDpi == 0.0)
        computeDpi();
    return mDpi;
}

SimulatedDeviceType PlatformSpecifications::simulatedDeviceType() const
{
    return mSimulatedDeviceType.get();
}

float PlatformSpecifications::leftSafeZoneMargin() const
{
    // The stored margin counts only after forceSafeZones; until then this margin is 0, as are the
    // other three.
    return mSafeZonesForced.get() ? mLeftSafeZoneMargin.get() : 0.0f;
}

float PlatformSpecifications::rightSafeZoneMargin() const
{
    return mSafeZonesForced.get() ? mRightSafeZoneMargin.get() : 0.0f;
}

float PlatformSpecifications::cornerLeftSafeZoneMargin() const
{
    return mSafeZonesForced.get() ? mCornerLeftSafeZoneMargin.get() : 0.0f;
}

float PlatformSpecifications::cornerRightSafeZoneMargin() const
{
    return mSafeZonesForced.get() ? mCornerRightSafeZoneMargin.get() : 0.0f;
}

void PlatformSpecifications::forceSafeZones(float left, float right, float cornerLeft,
                                            float cornerRight)
{
    mSafeZonesForced.set(true);
    mLeftSafeZoneMargin.set(left);
    mRightSafeZoneMargin.set(right);
    mCornerLeftSafeZoneMargin.set(cornerLeft);
    mCornerRightSafeZoneMargin.set(cornerRight);
}

std::string PlatformSpecifications::temporaryPath() const
{
    // The system folder is shared by all users, so files with fixed names
    // directly in it could be pre-created or redirected by someone else.
    const std::string base = systemTemporaryDirectory();
    // The user id keeps users apart: with base "/tmp", id 1000 gets /tmp/Casabloc_1000.
    const std::string path = base + "/Casabloc_" + std::to_string(geteuid());
    // mkdir comes first and creates the folder with mode 0700 in one step. It fails if anything of
    // that name exists, even a dangling link, and then the name is used only if it passes the
    // test.
    if (mkdir(path.c_str(), 0700) == 0 || isPrivateDirectory(path))
        return path;

    // The name is taken by something this user does not own: use a private
    // folder with an unpredictable name instead, made once per run.
    static std::mutex sMutex;
    // Shared by all instances and threads of the process, hence the mutex. It stays empty if
    // mkdtemp fails, so the next call tries again.
    static std::string sFallback;
    std::lock_guard<std::mutex> lock(sMutex);
    if (sFallback.empty())
    {
        std::string pattern = path + "_XXXXXX";
        // mkdtemp overwrites the six X characters in place and creates the folder with mode 0700,
        // so pattern must be writable and holds the final name afterwards.
        if (mkdtemp(pattern.data()))
            sFallback = pattern;
        Logger::log(Logger::instance(), eLogLevelError, __FILE__, __LINE__,
                    "Temporary folder \"%s\" is not private to this user, using \"%s\"",
                    path.c_str(), sFallback.c_str());
    }
    return sFallback.empty() ? base : sFallback;
}
} // namespace platform
