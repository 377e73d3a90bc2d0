/*
 * Tests the desktop platform layer: language and country, known folders, file dialogs and exports,
 * mail, printing, permissions, screen values and the registration of the file type. Most tests
 * give the platform object a scripted session in place of the desktop: a test sets the answer,
 * makes the call, then looks at what the session recorded and what is on disk. The folder and file
 * type tests drive LinuxSpecifications directly. Environment variables, captured logs and Qt's
 * application name belong to the whole process, so the tests change them through scoped objects or
 * put them back at the end.
 */
#include "Platform/PlatformSpecificationsQtPlatforms.h"

#include "Platform/DesktopSession.h"
#include "Platform/LinuxSpecifications.h"
#include "Platform/QtDesktopSession.h"
#include "PlatformTestSupport.h"
#include "TestData.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>

namespace platform_specifications_qt_platforms_test
{
using platform::DesktopSession;
using platform::PlatformSpecificationsQtPlatforms;
using testsupport::FileSizeLimit;
using testsupport::LogCapture;
using testsupport::readText;
using testsupport::ScopedEnvironment;
using testsupport::TemporaryFolder;
using testsupport::writeText;
namespace fs = std::filesystem;

namespace
{
// Answers the dialogs from a script and records what reaches the desktop.
class FakeSession : public DesktopSession
{
public:
    // The three choosers return the same answer, which stays empty until a test sets it; an empty
    // path is how a cancelled dialog looks. Each call is recorded as one string of kind, start and
    // filter, so a test can also see which dialog was used.
    std::string chooseOpenFile(const std::string& folder, const std::string& filter) override
    {
        calls.push_back("open|" + folder + "|" + filter);
        return answer;
    }
    std::string chooseSaveFile(const std::string& startName, const std::string& filter) override
    {
        calls.push_back("save|" + startName + "|" + filter);
        return answer;
    }
    std::string chooseDirectory(const std::string& folder) override
    {
        calls.push_back("folder|" + folder);
        return answer;
    }
    bool openUrl(const std::string& url) override
    {
        urls.push_back(url);
        return true;
    }
    void revealFiles(const std::string& folder, const std::vector<std::string>& files) override
    {
        revealedFolder = folder;
        revealed = files;
    }
    // Records the path without opening it, so the tests can print images that do not exist.
    PrintResult printImage(const std::string& imagePath) override
    {
        printed.push_back(imagePath);
        return printResult;
    }

    std::string answer;
    std::vector<std::string> calls;
    std::vector<std::string> urls;
    std::string revealedFolder;
    std::vector<std::string> revealed;
    PrintResult printResult = ePrinted;
    std::vector<std::string> printed;
};

struct PlatformWithFakeSession
{
    PlatformWithFakeSession()
    {
        auto fake = std::make_unique<FakeSession>();
        // The pointer has to be taken before the move, which leaves the unique_ptr empty.
        session = fake.get();
        platform = std::make_unique<PlatformSpecificationsQtPlatforms>(std::move(fake));
    }
    // Not owned: the fake belongs to the platform object, so this pointer is valid only as long as
    // that object lives.
    FakeSession* session;
    std::unique_ptr<PlatformSpecificationsQtPlatforms> platform;
};

// Collects Qt's debug lines while it lives.
class QtMessageCapture
{
public:
    QtMessageCapture()
    {
        // The list is shared by all captures, so each new one starts by emptying it.
        lines().clear();
        // From here Qt hands its messages to record() instead of the previous handler, which the
        // destructor puts back.
        mPrevious = qInstallMessageHandler(&record);
    }
    ~QtMessageCapture() { qInstallMessageHandler(mPrevious); }
    // Static, because Qt takes a plain function as message handler and passes it no object in
    // which the lines could be kept.
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> sLines;
        return sLines;
    }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        lines().push_back(text.toStdString());
    }
    QtMessageHandler mPrevious = nullptr;
};
} // namespace

// The first entry of LANGUAGE wins, then LC_ALL, then LANG; an empty LANGUAGE counts as not set.
// With "zh_CN:en_US" and a German LANG the result is therefore zh-Hans and CN.
TEST(PlatformQtLocale, LanguageAndCountryFromTheEnvironment)
{
    struct Case
    {
        const char* language; // the LANGUAGE variable; null: unset
        const char* all;      // LC_ALL
        const char* lang;     // LANG
        const char* expectedLanguage;
        const char* expectedCountry;
        bool countryWarning;
    };
    // Chinese is split by script and no longer by region: TW and HK give zh-Hant, CN and SG give
    // zh-Hans, and the country is CN for all of them. Encoding and modifier are dropped, so
    // sr_RS@latin is sr and RS. With nothing set, or with the C locale, en and US are used.
    const Case cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", "en", "US", false},
        {nullptr, nullptr, "zh_TW.UTF-8", "zh-Hant", "CN", false},
        {nullptr, nullptr, "zh_HK", "zh-Hant", "CN", false},
        {"zh_CN:en_US", nullptr, "de_DE.UTF-8", "zh-Hans", "CN", false},
        {nullptr, nullptr, "zh_SG.UTF-8", "zh-Hans", "CN", false},
        {"", "pt_BR.UTF-8", "de_DE.UTF-8", "pt", "BR", false},
        {nullptr, nullptr, "sr_RS@latin", "sr", "RS", false},
        {nullptr, nullptr, nullptr, "en", "US", false},
        {nullptr, "C.UTF-8", nullptr, "en", "US", false},
        // A language code is no country code: the country falls back, with one warning.
        {nullptr, nullptr, "de", "de", "US", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.language ? c.language : "-") + " " + (c.all ? c.all : "-") + " " +
                     (c.lang ? c.lang : "-"));
        // Optional, because each variable is either set or removed depending on the row, and the
        // change has to last until the end of the loop body. All three are touched in each row, so
        // the locale of the machine running the test has no say.
        std::optional<ScopedEnvironment> language, all, lang;
        c.language ? language.emplace("LANGUAGE", c.language) : language.emplace("LANGUAGE");
        c.all ? all.emplace("LC_ALL", c.all) : all.emplace("LC_ALL");
        c.lang ? lang.emplace("LANG", c.lang) : lang.emplace("LANG");

        // Both captures stand before the fixture, so that lines written while the platform object
        // is being built are caught too.
        LogCapture log;
        QtMessageCapture messages;
        PlatformWithFakeSession fixture;
        EXPECT_EQ(fixture.platform->language(), c.expectedLanguage);
        EXPECT_EQ(fixture.platform->country(), c.expectedCountry);
        // Asked a second time on purpose: the count below allows one warning, so the fallback may
        // not be reported again at each call.
        EXPECT_EQ(fixture.platform->country(), c.expectedCountry);
        EXPECT_EQ(LogCapture::lines().size(), c.countryWarning ? 1u : 0u);
        ASSERT_FALSE(QtMessageCapture::lines().empty());
        // The line shows the country as it was found, before the fallback. For LANG "de" it ends
        // after "country : ", although country() answers US.
        EXPECT_EQ(QtMessageCapture::lines()[0], std::string("[computeUserLanguage] language : ") +
                                                    c.expectedLanguage + " country : " +
                                                    (c.countryWarning ? "" : c.expectedCountry));
    }
}

TEST(PlatformQtFolders, KnownFoldersFollowTheXdgVariables)
{
    TemporaryFolder home;
    ScopedEnvironment homeVariable("HOME", home.path());
    ScopedEnvironment configHome("XDG_CONFIG_HOME", home / "config");
    // The documents folder is taken from this file in the config home. Its $HOME resolves to the
    // temporary folder because HOME was replaced above.
    writeText(home / "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    const QString previousName = QCoreApplication::applicationName();
    const QString previousOrganisation = QCoreApplication::organizationName();
    QCoreApplication::setApplicationName("Casabloc");
    QCoreApplication::setOrganizationName("Velmor Interactive");

    platform::LinuxSpecifications specifics;
    // The documents path adds the application name only, while the data path below has the
    // organisation in between.
    EXPECT_EQ(specifics.documentsAppPath(), home / "Papers/Casabloc");
    {
        ScopedEnvironment dataHome("XDG_DATA_HOME", home / "share");
        EXPECT_EQ(specifics.localAppDataPath(), home / "share/Velmor Interactive/Casabloc");
        EXPECT_TRUE(fs::is_directory(home / "share"));
    }
    {
        // A data home that cannot be created gives an empty path, asked again at each call.
        writeText(home / "file", "");
        // "file" is a regular file, so no folder can be made below it, whatever rights the test
        // runs with.
        ScopedEnvironment dataHome("XDG_DATA_HOME", home / "file/share");
        EXPECT_EQ(specifics.localAppDataPath(), "");
        QtMessageCapture messages;
        PlatformWithFakeSession fixture;
        EXPECT_EQ(fixture.platform->internalStoragePath(), "");
        // The second call must write its own line: an empty result is not kept, so a data home
        // that becomes usable later can still be found.
        EXPECT_EQ(fixture.platform->internalStoragePath(), "");
        EXPECT_EQ(QtMessageCapture::lines(),
                  (std::vector<std::string>(2, "[computeInternalStoragePath] path : ")));
    }
    QCoreApplication::setApplicationName(previousName);
    QCoreApplication::setOrganizationName(previousOrganisation);
}

TEST(PlatformQtDialogs, OpenProjectFileAcceptsOnlyExistingArchives)
{
    TemporaryFolder folder;
    writeText(folder / "house.cblk", "zip");
    // This file exists, so its refusal below can come only from the suffix and not from a missing
    // file.
    writeText(folder / "HOUSE.CBLK", "zip");
    struct Case
    {
        std::string chosen;
        std::string expected;
    };
    const Case cases[] = {
        {folder / "house.cblk", folder / "house.cblk"},
        {"", ""},                           // cancelled
        {folder / "HOUSE.CBLK", ""},        // the suffix is compared as it is written
        {folder / "typed-in.cblk", ""},     // no such file
        {folder.path(), ""},                // no suffix
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        PlatformWithFakeSession fixture;
        fixture.session->answer = c.chosen;
        EXPECT_EQ(fixture.platform->openProjectFileDialog(), c.expected);
        ASSERT_EQ(fixture.session->calls.size(), 1u);
        // Only the end is compared, since the folder the dialog starts in comes before it and is
        // not what this test is about.
        EXPECT_TRUE(utilities::endsWith(fixture.session->calls[0], "|Cblk (*.cblk)"));
    }
}

TEST(PlatformQtSaveFilesAs, CancelReplaceAndFailedCopy)
{
    TemporaryFolder folder;
    const std::string exports = folder / "exports";
    const std::string target = folder / "target";
    // Writes a source into the exports folder and returns its path. Each step makes its own,
    // because a save with true as second argument normally removes the source.
    auto prepare = [&](const std::string& name, const std::string& contents) {
        writeText(exports + "/" + name, contents);
        return exports + "/" + name;
    };

    PlatformWithFakeSession fixture;
    PlatformSpecificationsQtPlatforms& platform = *fixture.platform;
    FakeSession& session = *fixture.session;

    // Cancelled: the prepared sources go, the next dialog still starts in Documents.
    const std::string first = prepare("a.cblk", "A");
    // The session has no answer yet, so this dialog is cancelled. The second argument decides what
    // happens to the sources: with true they are removed even then, with false they stay.
    platform.saveFilesAs({first}, true);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(platform.lastExportFolder(), "");
    EXPECT_TRUE(session.revealed.empty());
    ASSERT_EQ(session.calls.size(), 1u);
    EXPECT_TRUE(utilities::endsWith(session.calls[0], "/a.cblk|*.cblk")) << session.calls[0];
    // Sources the caller keeps are not removed by a cancel.
    const std::string kept = prepare("k.cblk", "K");
    platform.saveFilesAs({kept}, false);
    EXPECT_TRUE(fs::exists(kept));

    // One file over an existing one.
    writeText(target + "/mine.cblk", "old");
    const std::string one = prepare("b.cblk", "new");
    // A single file goes through the save dialog, whose answer is a full file name. The export can
    // thus be renamed: b.cblk ends up as mine.cblk.
    session.answer = target + "/mine.cblk";
    platform.saveFilesAs({one}, true);
    EXPECT_EQ(readText(target + "/mine.cblk"), "new");
    EXPECT_FALSE(fs::exists(one));
    EXPECT_EQ(platform.lastExportFolder(), target);
    EXPECT_EQ(session.revealedFolder, target);
    EXPECT_EQ(session.revealed, std::vector<std::string>{target + "/mine.cblk"});

    // Two files into a folder that holds one of the names: replaced; the
    // dialog starts in the last export folder.
    writeText(target + "/c.cblk", "old c");
    const std::vector<std::string> two = {prepare("c.cblk", "C"), prepare("d.cblk", "D")};
    // With several files the dialog asks for a folder, and the files keep their own names in it.
    session.answer = target;
    // Drops the three dialogs recorded so far, so that the comparison below sees this one alone.
    session.calls.clear();
    platform.saveFilesAs(two, true);
    EXPECT_EQ(session.calls, std::vector<std::string>{"folder|" + target});
    EXPECT_EQ(readText(target + "/c.cblk"), "C");
    EXPECT_EQ(readText(target + "/d.cblk"), "D");
    EXPECT_FALSE(fs::exists(two[0]));
    EXPECT_FALSE(fs::exists(two[1]));
    EXPECT_EQ(session.revealed, (std::vector<std::string>{target + "/c.cblk", target + "/d.cblk"}));

    // Saving a file onto itself keeps it.
    const std::string self = prepare("self.cblk", "S");
    // Source and target are the same path, and removal is asked for. Removing the source after the
    // copy, as in the other steps, would delete the only copy there is.
    session.answer = self;
    platform.saveFilesAs({self}, true);
    EXPECT_EQ(readText(self), "S");

    // A copy that fails half-way (the disk fills up) loses neither the
    // export nor the file it was to replace.
    const std::string big = prepare("big.cblk", std::string(256 * 1024, 'x'));
    session.answer = target + "/mine.cblk";
    // Emptied because the earlier saves filled it; the check below needs to show that a failed
    // save reveals nothing.
    session.revealed.clear();
    LogCapture log;
    {
        // Files may grow to 64 KiB here and the export has 256 KiB, so the copy starts and then
        // breaks off. The block lifts the limit again before the results are read.
        FileSizeLimit limit(64 * 1024);
        platform.saveFilesAs({big}, true);
    }
    EXPECT_EQ(readText(big).size(), 256u * 1024u);
    // "new" was written by the single file step above, so this check depends on the order of the
    // steps.
    EXPECT_EQ(readText(target + "/mine.cblk"), "new");
    EXPECT_TRUE(session.revealed.empty());
    EXPECT_EQ(LogCapture::texts(),
              std::vector<std::string>{"Can't save \"" + big + "\" as \"" + target + "/mine.cblk\""});
    // Nothing half-written is left beside the target.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(target))
        left.push_back(entry.path().filename().string());
    // A directory is read in no particular order, so the names are sorted before they are
    // compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"c.cblk", "d.cblk", "mine.cblk"}));
}

TEST(PlatformQtMail, OpensAnEncodedMailtoAndKeepsTheAttachments)
{
    // Addresses are joined with commas, and subject and body follow as query fields.
    EXPECT_EQ(PlatformSpecificationsQtPlatforms::mailtoText("s", {"a", "b"}, "t"),
              "mailto:a,b?subject=s&body=t");
    // Characters with a meaning in an address must be encoded: a bare "&" would end the subject,
    // "#" would cut off the rest, and "%" would start an escape. So "Q&A #1?" becomes
    // Q%26A%20%231%3F. The line break turns into %0A, and the two UTF-8 bytes of the accented
    // letter into %C3%A9.
    EXPECT_EQ(PlatformSpecificationsQtPlatforms::mailtoText("Q&A #1?", {"help@example.com"},
                                                            "line 1\nx=y & \xC3\xA9 50%"),
              "mailto:help@example.com?subject=Q%26A%20%231%3F&body=line%201%0Ax%3Dy%20%26%20%C3%A9%2050%25");

    TemporaryFolder folder;
    writeText(folder / "logs/2024-03-05.txt", "log");
    PlatformWithFakeSession fixture;
    // The attachment does not show up in the address that is opened, and its file is still there
    // afterwards with its contents unchanged.
    fixture.platform->sendMail("s", {"a", "b"}, "t", {folder / "logs/2024-03-05.txt"}, true);
    EXPECT_EQ(fixture.session->urls, std::vector<std::string>{"mailto:a,b?subject=s&body=t"});
    EXPECT_EQ(readText(folder / "logs/2024-03-05.txt"), "log");
}

TEST(PlatformQtPrinting, OutcomesOfThePrinter)
{
    PlatformWithFakeSession fixture;
    LogCapture log;
    fixture.session->printResult = DesktopSession::ePrinted;
    fixture.platform->printImage("/plans/floor.png");
    EXPECT_EQ(LogCapture::texts(), std::vector<std::string>{"file print: /plans/floor.png"});

    // The second capture has to begin with an empty list: the line from the successful print would
    // otherwise fail the check for silence below.
    LogCapture quiet;
    testing::internal::CaptureStderr();
    fixture.session->printResult = DesktopSession::ePrintNoPrinter;
    fixture.platform->printImage("/plans/floor.png");
    fixture.session->printResult = DesktopSession::ePrintCancelled;
    fixture.platform->printImage("/plans/floor.png");
    // Two prints, one message: a missing printer is reported on stderr, while a cancelled print
    // says nothing. Neither reaches the log.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No printer found: No printer found\n");
    EXPECT_TRUE(LogCapture::lines().empty());
    EXPECT_EQ(fixture.session->printed.size(), 3u);
}

TEST(PlatformQtPrinting, TheImageKeepsItsProportionsInsideTheMargins)
{
    // The printable part of an A4 page at 720 dpi with 10 mm margins: 190 x 277 mm.
    const double width = 190.0 / 25.4 * 720.0;
    const double height = 277.0 / 25.4 * 720.0;
    struct Case
    {
        int imageWidth, imageHeight;
        bool fillsWidth;
    };
    // The page is about 5385.8 by 7852.0 units. An image of 2000 x 1000 is limited by the width
    // and becomes about 5385.8 by 2692.9; one of 1000 x 3000 is limited by the height and becomes
    // about 2617.3 by 7852.0. The 1 x 1 image shows that small images are enlarged.
    const Case cases[] = {{2000, 1000, true}, {1000, 3000, false}, {190, 277, true}, {1, 1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.imageWidth) + "x" + std::to_string(c.imageHeight));
        const platform::PrintRectangle r = platform::fitImageOnPage(width, height, c.imageWidth, c.imageHeight);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        // The limits are strict, so a result may be cut down to whole units but never rounded up
        // past the page; the tolerance of 1.0 below leaves room for that.
        EXPECT_LE(r.width, width);
        EXPECT_LE(r.height, height);
        if (c.fillsWidth)
            EXPECT_NEAR(r.width, width, 1.0);
        else
            EXPECT_NEAR(r.height, height, 1.0);
        // Scaling the width also scales what was cut off it. For 1000 x 3000 a width of 2617 gives
        // 2617 * 3 = 7851, which is within 1.0 of the height.
        EXPECT_NEAR(static_cast<double>(r.width) * c.imageHeight / c.imageWidth, r.height, 1.0);
    }
    // An image without width has no proportions to keep and gives an empty rectangle, so the
    // division by the width must be avoided.
    const platform::PrintRectangle none = platform::fitImageOnPage(width, height, 0, 10);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
}

namespace
{
// The callback is a plain function with no object behind it, so its results go into a list that
// both it and the test can reach.
std::vector<std::pair<int32_t, int32_t>>& permissionAnswers()
{
    static std::vector<std::pair<int32_t, int32_t>> sAnswers;
    return sAnswers;
}
void recordPermission(int32_t request, int32_t granted)
{
    permissionAnswers().push_back({request, granted});
}
} // namespace

TEST(PlatformQtServices, PermissionsScreenAndVersion)
{
    PlatformWithFakeSession fixture;
    PlatformSpecificationsQtPlatforms& platform = *fixture.platform;
    // Before the start-up installs its callback, a request goes nowhere.
    platform.checkRuntimePermission(platform::PlatformSpecifications::PickImageFromCamera);
    PlatformSpecificationsQtPlatforms::setPlatformCallback(&recordPermission);
    platform.checkRuntimePermission(platform::PlatformSpecifications::PickImageFromCamera);
    // The callback is set for the whole class and not for one object, so it is taken out again
    // before other tests run.
    PlatformSpecificationsQtPlatforms::setPlatformCallback(nullptr);
    // One pair for two requests: the one made before the callback was installed left nothing, and
    // was not delivered later either. The 2 is the request that was passed in, the 1 says granted.
    EXPECT_EQ(permissionAnswers(), (std::vector<std::pair<int32_t, int32_t>>{{2, 1}}));

    // Without an application object there is no screen: sizes are 0, the dpi is asked again later.
    int32_t width = -1;
    int32_t height = -1;
    platform.screenSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(platform.smallestScreenSide(), 0);
    EXPECT_EQ(platform.devicePixelRatio(), 1.0);
    EXPECT_EQ(platform.dpi(), 0.0);
    EXPECT_EQ(platform.applicationDirectory(), "");

    EXPECT_EQ(platform.versionName(), HD_EXPECTED_VERSION_NAME);
    EXPECT_EQ(platform.versionCode(), HD_EXPECTED_VERSION_CODE);
    EXPECT_EQ(platform.platformName(), "Windows");
    EXPECT_FALSE(platform.deviceName().empty());
}

TEST(PlatformQtFileAssociation, WritesTheFileTypeAndTheDesktopEntry)
{
    TemporaryFolder home;
    ScopedEnvironment dataHome("XDG_DATA_HOME", home / "share");
    const QString previousName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("Casabloc");
    // The destructor puts the application name back even when an ASSERT below leaves the test
    // early, which a plain statement at the end would not do.
    struct RestoreName
    {
        QString name;
        ~RestoreName() { QCoreApplication::setApplicationName(name); }
    } restoreName{previousName};

    platform::LinuxSpecifications specifics;
    LogCapture log;
    const std::string entry = home / "share/applications/Casabloc.desktop";

    // Without the desktop's tools the files are still written; each missing
    // tool is one warning.
    {
        TemporaryFolder emptyPath;
        // PATH holds only an empty folder, so no tool can be found. That costs two warnings but
        // not the result, which is still true.
        ScopedEnvironment noTools("PATH", emptyPath.path());
        EXPECT_TRUE(specifics.registerFileAssociation("/usr/bin/casabloc"));
    }
    EXPECT_TRUE(fs::exists(entry));
    EXPECT_EQ(LogCapture::count(eLogLevelWarning, "update-desktop-database"), 1);
    EXPECT_EQ(LogCapture::count(eLogLevelWarning, "update-mime-database"), 1);
    EXPECT_EQ(LogCapture::count(eLogLevelWarning, ""), 2);

    // A data home that cannot be made: nothing written.
    {
        // As in the folder test, a regular file stands where a parent folder is needed. Unlike a
        // missing tool, this makes the registration fail.
        writeText(home / "file", "");
        ScopedEnvironment unusable("XDG_DATA_HOME", home / "file/share");
        EXPECT_FALSE(specifics.registerFileAssociation("/usr/bin/casabloc"));
    }

    // Clears the warnings of the runs above, because the next registration must give none. Its
    // path is escaped twice: a backslash goes before each quote, "$", "`" and backslash, and then
    // each backslash is doubled for the entry file. A quote thus gets two backslashes in front,
    // and a single backslash becomes four. "%" is written as "%%", since a single one would start
    // a field code such as %u.
    LogCapture::lines().clear();
    // Quotes, "$", "`", "\" and "%" in the path must not change the command.
    ASSERT_TRUE(specifics.registerFileAssociation("/opt/My \"App\"/bin/$casa`x`\\50%"));
    // %u: the payment return is an address, not a local file.
    EXPECT_EQ(readText(entry),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Casabloc\n"
              "Exec=\"/opt/My \\\\\"App\\\\\"/bin/\\\\$casa\\\\`x\\\\`\\\\\\\\50%%\" %u\n"
              "MimeType=application/x-cblk;x-scheme-handler/fabzat;\n");
    const std::string types = readText(home / "share/mime/packages/x-cblk.xml");
    EXPECT_NE(types.find("<mime-type type=\"application/x-cblk\">"), std::string::npos);
    EXPECT_NE(types.find("<glob pattern=\"*.cblk\"/>"), std::string::npos);

    // The desktop's own tools accept the entry and map both types to it.
    HD_REQUIRE_TOOL(HD_DESKTOP_FILE_VALIDATE, "desktop-file-validate");
    EXPECT_EQ(LogCapture::count(eLogLevelWarning, ""), 0) << ::testing::PrintToString(LogCapture::texts());
    QProcess validate;
    // Both output channels are read as one, so a finding counts wherever the tool writes it.
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(HD_DESKTOP_FILE_VALIDATE, {QString::fromStdString(entry)});
    // Waits at most 60 seconds. This blocks by itself, so no Qt event loop has to be running.
    ASSERT_TRUE(validate.waitForFinished(60000));
    const QByteArray findings = validate.readAll();
    EXPECT_EQ(validate.exitCode(), 0) << findings.toStdString();
    // The exit code alone is not enough, because the validator can print warnings and still end
    // with 0.
    EXPECT_EQ(findings, QByteArray());
    // This cache is made by the desktop's tool from the entry, so it shows that the entry was
    // understood. The line breaks around each searched text make sure that it is a whole line,
    // with this entry as the only handler.
    const std::string cache = readText(home / "share/applications/mimeinfo.cache");
    EXPECT_NE(cache.find("\nx-scheme-handler/fabzat=Casabloc.desktop;\n"), std::string::npos) << cache;
    EXPECT_NE(cache.find("\napplication/x-cblk=Casabloc.desktop;\n"), std::string::npos) << cache;
}
} // namespace platform_specifications_qt_platforms_test
