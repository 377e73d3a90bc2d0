#include "Platform/PlatformSpecifications.h"

#include "Platform/PackageManager.h"
#include "PackageTestSupport.h"
#include "PlatformTestSupport.h"
#include "Utilities/DirtySlotProperty.h"

#include <QApplication>
#include <QCoreApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

namespace fs = std::filesystem;

using platform::PlatformSpecifications;
using testsupport::LogCapture;
using testsupport::RecordingPlatform;
using testsupport::ScopedEnvironment;
using testsupport::TestPlatform;

namespace
{

// Runs the action with standard output on a pseudo-terminal and returns what
// reached the terminal.
template <typename Action>
std::string onTerminal(Action action)
{
    int master = -1;
    int slave = -1;
    termios raw;
    cfmakeraw(&raw);
    if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0)
        return "openpty failed";
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(slave, STDOUT_FILENO);
    action();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(slave);
    fcntl(master, F_SETFL, O_NONBLOCK);
    std::string text;
    char buffer[256];
    ssize_t got;
    while ((got = read(master, buffer, sizeof(buffer))) > 0)
        text.append(buffer, static_cast<size_t>(got));
    close(master);
    return text;
}

struct ConsoleFlag
{
    explicit ConsoleFlag(bool on) { consoleOutputEnabled = on; }
    ~ConsoleFlag() { consoleOutputEnabled = false; }
};
} // namespace

TEST(PlatformSpecifications, InstanceLivesWithTheObject)
{
    EXPECT_EQ(platform::PlatformSpecifications::instance(), nullptr);
    {
        TestPlatform platform;
        EXPECT_EQ(platform::PlatformSpecifications::instance(), &platform);
        // The default hooks accept anything and do nothing.
        platform.forwardLog("%s:%s:%d: %s", "WARNING", "file:///a", 3, "text");
        platform.forwardTaggedLog("WARNING: file:///a", 3, "%s", "text");
    }
    EXPECT_EQ(platform::PlatformSpecifications::instance(), nullptr);
}

TEST(PlatformSpecifications, ConsoleOutputNeedsTheConsoleFlag)
{
    TestPlatform platform;
    {
        ConsoleFlag flag(false);
        testing::internal::CaptureStdout();
        platform.consoleOutput(6, "quiet\n");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(onTerminal([&] { platform.consoleOutput(6, "quiet\n"); }), "");
    }
    ConsoleFlag flag(true);
    // Not a terminal: the bare text, no colour codes.
    testing::internal::CaptureStdout();
    platform.consoleOutput(6, "plain\n");
    platform.consoleOutput(2, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "plain\n");
}

TEST(PlatformSpecifications, ConsoleColoursOnATerminal)
{
    TestPlatform platform;
    ConsoleFlag flag(true);
    struct Case
    {
        int32_t level;
        const char* expected;
    };
    const Case cases[] = {
        {0, "\033[34;107mx\n\033[0m"},
        {2, "\033[36mx\n\033[0m"},
        {4, "\033[33mx\n\033[0m"},
        {6, "\033[31mx\n\033[0m"},
        // FATAL and unknown levels keep the current colour; the reset still follows.
        {7, "x\n\033[0m"},
        {-1, "x\n\033[0m"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(onTerminal([&] { platform.consoleOutput(c.level, "x\n"); }), c.expected);
    }
}

class TemporaryPath : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* previous = std::getenv("TMPDIR");
        mPrevious = previous ? previous : "";
        mHadPrevious = previous != nullptr;
        char pattern[] = "/tmp/tmppath_XXXXXX";
        mRoot = mkdtemp(pattern);
        setenv("TMPDIR", (mRoot + "/").c_str(), 1);
        mExpected = mRoot + "/Casabloc_" + std::to_string(geteuid());
    }
    void TearDown() override
    {
        if (mHadPrevious)
            setenv("TMPDIR", mPrevious.c_str(), 1);
        else
            unsetenv("TMPDIR");
        fs::remove_all(mRoot);
    }
    static fs::perms permissions(const std::string& path)
    {
        return fs::symlink_status(path).permissions() & fs::perms::all;
    }

    TestPlatform mPlatform;
    std::string mRoot, mExpected, mPrevious;
    bool mHadPrevious = false;
};

TEST_F(TemporaryPath, IsAPrivateFolderOfTheUser)
{
    const std::string first = mPlatform.temporaryPath();
    EXPECT_EQ(first, mExpected);
    EXPECT_EQ(mPlatform.temporaryPath(), first);
    EXPECT_EQ(first.find('\\'), std::string::npos);
    EXPECT_TRUE(fs::is_directory(first));
    EXPECT_EQ(permissions(first), fs::perms::owner_all);

    // A folder of ours that others may enter is closed before use.
    fs::permissions(first, fs::perms::all);
    EXPECT_EQ(mPlatform.temporaryPath(), first);
    EXPECT_EQ(permissions(first), fs::perms::owner_all);
}

TEST_F(TemporaryPath, ATakenNameIsNotUsed)
{
    // Someone else's link in the shared folder must not redirect our files.
    fs::create_directory(mRoot + "/elsewhere");
    fs::create_directory_symlink(mRoot + "/elsewhere", mExpected);
    const std::string path = mPlatform.temporaryPath();
    EXPECT_NE(path, mExpected);
    EXPECT_EQ(path.rfind(mExpected + "_", 0), 0u) << path;
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(permissions(path), fs::perms::owner_all);
    EXPECT_EQ(mPlatform.temporaryPath(), path);
}

namespace
{
// The folders of an installed program: the executable in apps/home/bin, the
// installed data in share/casabloc, and the parents of the executable's folder.
struct Installation
{
    packagetest::TemporaryFolder root;
    std::string folder(const std::string& name) const { return root.file(name); }
    std::string bin() const { return folder("apps/home/bin"); }
    std::string data() const { return folder("share/casabloc"); }

    void putPackage(const std::string& where, const std::string& bytes) const
    {
        fs::create_directories(folder(where));
        packagetest::writeFile(folder(where) + "/resources.obb", bytes);
    }
};

// A valid package that names the folder it was put in.
std::string packageFor(const std::string& where)
{
    return packagetest::packageBytes({packagetest::fileRecord("where.txt", where)});
}

// The same package with one content byte changed: its index still reads, its digest fails.
std::string tamperedPackage()
{
    std::string bytes = packageFor("bin");
    bytes.back() ^= 0x20;
    return bytes;
}

// The start-up in a child process: a widget application on the offscreen
// platform, the package manager, then the first request for the package.
// Returns only when the request returned; the caller's death test expects
// the process to end inside it.
void startAndMount(const std::string& appDirectory, const std::string& dataDirectory, bool verify)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "PlatformTests";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    platform::PackageManager manager;
    TestPlatform platform;
    platform.appDirectory = appDirectory;
    platform.dataDirectory = dataDirectory;
    // A start that waits for a click would be killed here and fail the test.
    // The request itself ends the process in well under a second; the bound
    // only tells that from a start that waits forever, with room for the
    // sanitizers' exit-time leak check on a heavily loaded machine.
    alarm(30);
    if (verify)
        platform.computeResourcePath(true);
    else
        platform.resourcePath();
}
} // namespace

TEST(PlatformSpecificationsPackage, SearchesTheExecutableFolderThenTheDataFolderOnly)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> packagedFolders; // "bad" packages go to bin
        bool damaged;
        bool verify;
        const char* mountedFrom; // null: the start ends with status 255
        const char* error;
    };
    const Case cases[] = {
        {"beside the executable", {"apps/home/bin", "share/casabloc"}, false, false, "apps/home/bin", ""},
        {"in the data folder", {"share/casabloc"}, false, false, "share/casabloc", ""},
        {"missing", {}, false, false, nullptr, "Fatal Error: Can't find resources.obb"},
        // A package planted above the executable's folder is never used.
        {"in parent folders only", {"apps/home", "apps"}, false, false, nullptr,
         "Fatal Error: Can't find resources.obb"},
        // The first package found is the one used: a damaged one is not skipped.
        {"damaged", {"share/casabloc"}, true, false, nullptr,
         "Fatal Error: Format of the specified package file isn't reconized."},
        {"corrupted, digest checked", {}, true, true, nullptr,
         "Fatal Error: Package file corrupted.\nPlease check that you have enough free space on "
         "your device and reinstall the application."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Installation installation;
        for (const char* folder : c.packagedFolders)
            installation.putPackage(folder, packageFor(folder));
        if (c.damaged)
            installation.putPackage("apps/home/bin", c.verify ? tamperedPackage() : "not a package");

        if (c.mountedFrom)
        {
            platform::PackageManager manager;
            TestPlatform platform;
            platform.appDirectory = installation.bin();
            platform.dataDirectory = installation.data();
            EXPECT_EQ(platform.resourcePath(), "/resources.obb");
            const platform::PackageHeader* header = nullptr;
            ASSERT_TRUE(manager.findEntry("/resources.obb/where.txt", &header, nullptr));
            ASSERT_NE(header, nullptr);
            EXPECT_EQ(header->mPath, installation.folder(c.mountedFrom) + "/resources.obb");
            continue;
        }
        EXPECT_EXIT(startAndMount(installation.bin(), installation.data(), c.verify),
                    testing::ExitedWithCode(255), testing::HasSubstr(c.error));
    }
}

TEST(PlatformSpecificationsPackage, TheFirstRequestMountsAndLaterOnesReuseIt)
{
    Installation installation;
    installation.putPackage("apps/home/bin", packageFor("bin"));
    platform::PackageManager manager;
    RecordingPlatform platform;
    platform.appDirectory = installation.bin();
    EXPECT_EQ(platform.resourcePath(), "/resources.obb");
    // A second mount of the same name would fail and end the process.
    EXPECT_EQ(platform.resourcePath(), "/resources.obb");
    EXPECT_EQ(manager.mountPoints(), std::vector<std::string>{"/resources.obb"});
    ASSERT_EQ(platform.console.size(), 1u);
    EXPECT_EQ(platform.console[0].level, eLogLevelInfo);
    // The line names the package file found and where it is mounted.
    EXPECT_EQ(platform.console[0].text,
              "[computeResourcePath] package " + installation.bin() + "/resources.obb mounted as /resources.obb\n");
}

TEST(PlatformSpecificationsPopups, WithoutADisplayTheTextGoesToStandardError)
{
    RecordingPlatform platform;
    testing::internal::CaptureStderr();
    platform.errorPopup("/src/Core/Project.cpp", 12, "Title", "Something failed");
    platform.messagePopup("Note", "Saved");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Title: Something failed\nNote: Saved\n");
    // Only the error popup is logged.
    EXPECT_EQ(platform.tagged,
              std::vector<std::string>{"ERROR_POPUP: /src/Core/Project.cpp|12|Title Something failed"});
    EXPECT_EXIT(platform.criticalPopup("/src/a.cpp", 3, "Fatal Error", "Stop"),
                testing::ExitedWithCode(255), testing::HasSubstr("Fatal Error: Stop\n"));
}

TEST(PlatformSpecificationsDevice, DeviceAndInputTypes)
{
    TestPlatform fresh;
    // The first question computes the type (the dpi first); a desktop stays a desktop.
    EXPECT_EQ(fresh.deviceTypeName(), "Desktop");
    EXPECT_EQ(fresh.dpiLookups, 1);
    EXPECT_EQ(fresh.inputType(), PlatformSpecifications::InputTypeDesktop);
    EXPECT_EQ(fresh.inputTypeName(), "Desktop");
    EXPECT_EQ(fresh.dpi(), 96.0);
    EXPECT_EQ(fresh.dpiLookups, 1);

    struct Case
    {
        int32_t type;
        const char* typeName;
        PlatformSpecifications::InputType input;
        const char* inputName;
    };
    const Case cases[] = {
        {PlatformSpecifications::DeviceTypePhone, "Phone", PlatformSpecifications::InputTypeTouch, "Touch"},
        {PlatformSpecifications::DeviceTypeTablet, "Tablet", PlatformSpecifications::InputTypeTouch, "Touch"},
        {PlatformSpecifications::DeviceTypeDesktop, "Desktop", PlatformSpecifications::InputTypeDesktop,
         "Desktop"},
        {7, "", PlatformSpecifications::InputTypeUndefined, ""},
        {-1, "", PlatformSpecifications::InputTypeUndefined, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        TestPlatform platform;
        platform.setDeviceType(c.type);
        EXPECT_EQ(platform.deviceType(), c.type);
        EXPECT_EQ(platform.deviceTypeName(), c.typeName);
        EXPECT_EQ(platform.inputType(), c.input);
        EXPECT_EQ(platform.inputTypeName(), c.inputName);
        EXPECT_EQ(platform.dpiLookups, 0);
    }
}

TEST(PlatformSpecificationsDevice, SwitchDeviceTypeCycles)
{
    LogCapture log;
    TestPlatform platform;
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; ++i)
    {
        platform.SwitchDeviceType();
        seen.push_back(platform.deviceType());
    }
    // From Undefined: Phone, then Tablet, Desktop, and back to Phone.
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 1}));
    EXPECT_EQ(LogCapture::texts(),
              (std::vector<std::string>{"[SwitchDeviceType] type : 1", "[SwitchDeviceType] type : 2",
                                        "[SwitchDeviceType] type : 3", "[SwitchDeviceType] type : 1"}));
    EXPECT_EQ(LogCapture::lines()[0].level, eLogLevelInfo);
}

namespace
{
// A binding that reads the four margins and the simulated device, as the skin's
// margin properties do, and counts how often it is told it may be stale.
struct MarginReader
{
    explicit MarginReader(const PlatformSpecifications& platform) : platform(platform) {}
    void emptySlot() {}
    void onDirty() { ++dirtyCalls; }
    float read()
    {
        return platform.leftSafeZoneMargin() + 10 * platform.rightSafeZoneMargin() +
               100 * platform.cornerLeftSafeZoneMargin() + 1000 * platform.cornerRightSafeZoneMargin() +
               10000 * static_cast<float>(platform.simulatedDeviceType());
    }

    const PlatformSpecifications& platform;
    int dirtyCalls = 0;
    utilities::DirtySlotProperty<float, MarginReader, &MarginReader::read, &MarginReader::emptySlot,
                                 &MarginReader::onDirty>
        value{this};
};
} // namespace

TEST(PlatformSpecificationsSafeZones, ForcedMarginsNotifyOnlyOnChange)
{
    TestPlatform platform;
    MarginReader reader(platform);
    EXPECT_EQ(reader.value.get(), 0.0f);
    EXPECT_EQ(platform.simulatedDeviceType(), platform::SimultatedDeviceTypeNotSimulated);

    platform.forceSafeZones(1, 2, 3, 4);
    EXPECT_GT(reader.dirtyCalls, 0);
    EXPECT_EQ(reader.value.get(), 4321.0f);
    EXPECT_EQ(platform.leftSafeZoneMargin(), 1.0f);
    EXPECT_EQ(platform.rightSafeZoneMargin(), 2.0f);
    EXPECT_EQ(platform.cornerLeftSafeZoneMargin(), 3.0f);
    EXPECT_EQ(platform.cornerRightSafeZoneMargin(), 4.0f);

    reader.dirtyCalls = 0;
    platform.forceSafeZones(1, 2, 3, 4);
    platform.setSimulatedDeviceType(platform::SimultatedDeviceTypeNotSimulated);
    EXPECT_EQ(reader.dirtyCalls, 0);

    // Each margin is watched on its own.
    struct Case
    {
        float left, right, cornerLeft, cornerRight, expected;
    };
    const Case cases[] = {{9, 2, 3, 4, 4329}, {9, 8, 3, 4, 4389}, {9, 8, 7, 4, 4789}, {9, 8, 7, 6, 6789}};
    for (const Case& c : cases)
    {
        reader.dirtyCalls = 0;
        platform.forceSafeZones(c.left, c.right, c.cornerLeft, c.cornerRight);
        EXPECT_GT(reader.dirtyCalls, 0) << c.expected;
        EXPECT_EQ(reader.value.get(), c.expected);
    }
    reader.dirtyCalls = 0;
    platform.setSimulatedDeviceType(platform::SimultatedTypeiPhoneX);
    EXPECT_GT(reader.dirtyCalls, 0);
    EXPECT_EQ(reader.value.get(), 46789.0f);
}

TEST(PlatformSpecificationsAnalytics, OneLineWithTheParametersInKeyOrder)
{
    LogCapture log;
    TestPlatform platform;
    platform.analyticsLogEvent("e", {{"b", "2"}, {"a", "1"}}, true);
    platform.analyticsLogEvent("start", false);
    platform.analyticsEndTimedEvent("e");
    ASSERT_EQ(LogCapture::lines().size(), 2u);
    EXPECT_EQ(LogCapture::lines()[0].level, eLogLevelInfo);
    EXPECT_EQ(LogCapture::texts(),
              (std::vector<std::string>{"analyticsLogEvent eventId=\"e\" parameters=[\"a\":\"1\", \"b\":\"2\"]",
                                        "analyticsLogEvent eventId=\"start\" parameters=[]"}));
}

TEST(PlatformSpecificationsLocale, AFailedLookUpFallsBackAndWarnsOnce)
{
    LogCapture log;
    TestPlatform platform;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(platform.language(), "en");
        EXPECT_EQ(platform.country(), "US");
    }
    // Looked up again at every call, so a locale that appears later is found.
    EXPECT_EQ(platform.languageLookups, 6);
    EXPECT_EQ(LogCapture::texts(),
              (std::vector<std::string>{"Can't find the current language of the device!!!\nSwitch to english.",
                                        "Can't find the current country of the device!!!\nSwitch to US."}));
    EXPECT_EQ(LogCapture::lines()[0].level, eLogLevelWarning);

    platform.userLanguage = "de";
    platform.userCountry = "DE";
    EXPECT_EQ(platform.language(), "de");
    EXPECT_EQ(platform.country(), "DE");
    EXPECT_EQ(platform.languageLookups, 7);
}

TEST(PlatformSpecificationsPaths, CachedValuesAndUserFolders)
{
    packagetest::TemporaryFolder home;
    ScopedEnvironment homeVariable("HOME", home.path());
    ScopedEnvironment configHome("XDG_CONFIG_HOME", home.file("config"));
    ScopedEnvironment dataHome("XDG_DATA_HOME", home.file("data"));
    testsupport::writeText(home.file("config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    fs::create_directories(home.file("Docs"));
    const QString previousName = QCoreApplication::applicationName();
    const QString previousOrganisation = QCoreApplication::organizationName();
    QCoreApplication::setApplicationName("Casabloc");
    QCoreApplication::setOrganizationName("Velmor Interactive");

    LogCapture log;
    TestPlatform platform;
    EXPECT_EQ(platform.backupPath(), home.file("Docs/Casabloc"));
    EXPECT_EQ(platform.internalStoragePath(), home.file("data/Velmor Interactive/Casabloc"));
    EXPECT_TRUE(fs::is_directory(home.file("data")));
    // Computed once and kept.
    EXPECT_EQ(platform.backupPath(), home.file("Docs/Casabloc"));
    EXPECT_EQ(LogCapture::texts(),
              (std::vector<std::string>{"[computeBackupPath] path : " + home.file("Docs/Casabloc"),
                                        "[computeInternalStoragePath] path : " +
                                            home.file("data/Velmor Interactive/Casabloc")}));
    EXPECT_EQ(platform.userPath(), "/home/tester");
    EXPECT_EQ(platform.platformName(), "Windows");
    EXPECT_EQ(platform.versionName(), "1.0.0");
    EXPECT_EQ(platform.versionCode(), "1");
    EXPECT_EQ(platform.testScenario(), -1);

    QCoreApplication::setApplicationName(previousName);
    QCoreApplication::setOrganizationName(previousOrganisation);
}
