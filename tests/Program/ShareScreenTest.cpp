// The share screen end to end: the program started on the fixture house in
// a fresh home on a virtual X server, its share screen opened from the plan
// editor and driven with the mouse and the keyboard, the platform's dialogs
// answered by typing; what it did is read back from the files it wrote
// (screenshots, the OBJ export read by assimp, the PDF page read by pdfinfo,
// the project copy listed by unzip) and from a recording "xdg-open" put
// first on the program's PATH, which receives the mail link.
#include "FixtureProject.h"
#include "PlatformTestSupport.h"
#include "ProgramHarness.h"
#include "TestData.h"
#include "UiLayout.h"

#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace share_screen_program_test
{
namespace fs = std::filesystem;
namespace ui = testsupport::uilayout;
using namespace std::chrono_literals;
using testsupport::lastLines;

// The names in the folder, sorted; none when it does not exist.
std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The lines of the text that start with the prefix.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

// The program on the fixture house in the harness's home, its temporary
// folder in the home and the recording "xdg-open" first on its PATH; the
// plan drawn and the share screen opened by the editor's button.
class ShareRun
{
public:
    explicit ShareRun(testsupport::ProgramHarness& harness) : mHarness(harness)
    {
        const std::string home = harness.home();
        const std::string bin = home + "/bin";
        fs::create_directories(bin);
        fs::create_directories(temporary());
        testsupport::writeText(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + opened() + "'\n");
        if (testsupport::writeFixtureProject(home, "Fixture house").empty() || !fs::is_regular_file(bin + "/xdg-open"))
            return;
        fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        program = harness.start({HD_PROGRAM_PATH, "-console"}, "",
                                {{"LANGUAGE", "en"},
                                 {"TMPDIR", temporary()},
                                 {"PATH", bin + ":" + (path ? path : "/usr/bin:/bin")}});
        if (!program->waitForOutput("View ready: plan", 180s))
            return;
        window = harness.waitForWindow("Casabloc", 60s);
        ready = !window.empty() && click(ui::kShare) && program->waitForOutput("Share screen shown", 60s);
    }

    // The program's temporary folder, and its own folder in it.
    std::string temporary() const { return mHarness.home() + "/tmp"; }
    std::string programTemporary() const { return temporary() + "/Casabloc_" + std::to_string(geteuid()); }
    std::string screenshots() const { return programTemporary() + "/CblkScreenshots"; }
    // What the recording "xdg-open" received, one call a line.
    std::string opened() const { return mHarness.home() + "/xdg-open.log"; }

    bool click(const ui::Control& control)
    {
        std::string typed;
        return mHarness.runTool({"xdotool", "windowfocus", "--sync", window, "mousemove", "--window", window,
                                 std::to_string(control.x), std::to_string(control.y), "click", "1"},
                                typed) == 0;
    }

    // Types the path into the dialog of that title once it shows (after
    // clearing its name field) and presses Enter.
    bool answerDialog(const std::string& title, const std::string& path, std::string& failure)
    {
        const std::string dialog = mHarness.waitForWindow(title, 60s);
        if (dialog.empty())
        {
            failure = "no dialog \"" + title + "\"";
            return false;
        }
        std::string output;
        if (mHarness.runTool({"xdotool", "windowfocus", "--sync", dialog, "key", "ctrl+a", "BackSpace", "type",
                              "--delay", "20", path},
                             output) != 0 ||
            mHarness.runTool({"xdotool", "key", "Return"}, output) != 0)
        {
            failure = output;
            return false;
        }
        return true;
    }

    // Pictures of the window, each once it stopped changing, until one
    // shows what the condition asks (given the picture's path), for at most
    // a minute; whether one did.
    bool pictureUntil(const std::string& name, const std::function<bool(const std::string&)>& condition)
    {
        const std::string path = mHarness.home() + "/" + name + ".png";
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        for (;;)
        {
            if (mHarness.settledScreenshot(window, path) && condition(path))
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
        }
    }

    // SIGTERM ends the run with 0 and without a QML warning.
    void expectCleanEnd()
    {
        program->signal(SIGTERM);
        EXPECT_EQ(program->waitForExit(30s), 0) << lastLines(program->output());
        EXPECT_EQ(testsupport::qmlWarnings(program->output()), "");
    }

    std::unique_ptr<testsupport::ChildProcess> program;
    std::string window;
    bool ready = false;

private:
    testsupport::ProgramHarness& mHarness;
};

} // namespace share_screen_program_test

// A private home with a display of its own and the driving tools; each
// test launches the program once it knows its outside tools are there.
class ShareScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        const bool prepared = harness.startDisplay(reason) && harness.hasDrivingTools(reason);
        HD_REQUIRE_PROGRAM_DISPLAY(prepared, reason);
    }
    // The program started with its share screen open; whether it came up.
    bool launch()
    {
        run = std::make_unique<share_screen_program_test::ShareRun>(harness);
        return run->ready;
    }
    std::string programOutput() const
    {
        return run && run->program ? testsupport::lastLines(run->program->output()) : "";
    }

    testsupport::ProgramHarness harness;
    std::unique_ptr<share_screen_program_test::ShareRun> run;
};

// "take" and "take the plan": the strip shows two pictures, the folder holds
// the two numbered files. The first picked and removed: one file, numbered
// 00, with the bytes of the second, and one picture in the strip.
TEST_F(ShareScreen, ScreenshotsAreTakenShownAndRemoved)
{
    using namespace share_screen_program_test;
    ASSERT_TRUE(launch()) << programOutput();

    // Whether the strip's place of that number shows a picture: a picture
    // has many colours, an empty place the panel's one.
    const auto shown = [&](const std::string& picture, int place) {
        const int left = ui::kShareFirstScreenshot.x - ui::kScreenshotWidth / 2 + place * ui::kScreenshotStep;
        const int top = ui::kShareFirstScreenshot.y - ui::kScreenshotHeight / 2;
        return harness.colourCount(picture, left + 8, top + 8, ui::kScreenshotWidth - 16,
                                   ui::kScreenshotHeight - 16) > 8;
    };
    ASSERT_TRUE(run->click(ui::kShareTake));
    ASSERT_TRUE(run->program->waitForOutput("Screenshot strip: 1", 60s)) << programOutput();
    ASSERT_TRUE(run->click(ui::kShareTakePlan));
    ASSERT_TRUE(run->program->waitForOutput("Screenshot strip: 2", 60s)) << programOutput();
    EXPECT_EQ(folderEntries(run->screenshots()), (std::vector<std::string>{"Screenshot_00.jpg", "Screenshot_01.jpg"}));
    EXPECT_TRUE(run->pictureUntil("two", [&](const std::string& picture) {
        return shown(picture, 0) && shown(picture, 1) && !shown(picture, 2);
    }));

    // The view and the plan make two different pictures.
    const std::string second = testsupport::readText(run->screenshots() + "/Screenshot_01.jpg");
    ASSERT_FALSE(second.empty());
    ASSERT_NE(testsupport::readText(run->screenshots() + "/Screenshot_00.jpg"), second);
    ASSERT_TRUE(run->click(ui::kShareFirstScreenshot));
    ASSERT_TRUE(run->click(ui::kShareRemove));
    ASSERT_TRUE(run->program->waitForOutput("Screenshot strip: 1", 60s, 2)) << programOutput();
    EXPECT_EQ(folderEntries(run->screenshots()), std::vector<std::string>{"Screenshot_00.jpg"});
    EXPECT_EQ(testsupport::readText(run->screenshots() + "/Screenshot_00.jpg"), second);
    EXPECT_TRUE(run->pictureUntil("one", [&](const std::string& picture) {
        return shown(picture, 0) && !shown(picture, 1);
    }));
    run->expectCleanEnd();
}

// "3D model (OBJ)" writes the scene into the desktop folder, which assimp
// reads with a mesh, and the popup titled "COOL" names the file. The print
// picture saved through the save dialog as a PDF is one A4 page; the user's
// picture of the same name stays as it was and no picture of the page is
// left beside it.
TEST_F(ShareScreen, ObjModelAndPrintPicture)
{
    using namespace share_screen_program_test;
    HD_REQUIRE_TOOL(HD_ASSIMP, "assimp");
    HD_REQUIRE_TOOL(HD_PDFINFO, "pdfinfo");
    ASSERT_TRUE(launch()) << programOutput();

    const std::string obj = harness.home() + "/Desktop/Cblk_Exported_OBJ/export.obj";
    ASSERT_TRUE(run->click(ui::kShareObj));
    const std::string popup = harness.waitForWindow("COOL", 120s);
    ASSERT_FALSE(popup.empty()) << programOutput();
    EXPECT_TRUE(run->program->waitForOutput("Popup \"COOL\": Project exported to '" + obj + "'\n", 10s))
        << programOutput();
    std::string output;
    ASSERT_EQ(harness.runTool({"xdotool", "windowfocus", "--sync", popup, "key", "Return"}, output), 0) << output;
    std::string info;
    ASSERT_EQ(harness.runTool({HD_ASSIMP, "info", obj}, info, 120s), 0) << info;
    // The summary's line "Meshes:" followed by their number.
    int meshes = 0;
    for (const std::string& line : linesStartingWith(info, "Meshes:"))
        meshes = std::max(meshes, std::atoi(line.substr(7).c_str()));
    EXPECT_GE(meshes, 1) << info;

    const std::string folder = harness.home() + "/Pictures of the house";
    const std::string users = "the user's own picture";
    testsupport::writeText(folder + "/plan.jpg", users);
    ASSERT_EQ(testsupport::readText(folder + "/plan.jpg"), users);
    const std::string pdf = folder + "/plan.pdf";
    ASSERT_TRUE(run->click(ui::kSharePrintSave));
    std::string failure;
    ASSERT_TRUE(run->answerDialog("Save As", pdf, failure)) << failure;
    ASSERT_TRUE(run->program->waitForOutput("file saved: " + pdf, 120s)) << programOutput();
    ASSERT_EQ(harness.runTool({HD_PDFINFO, pdf}, info), 0) << info;
    const std::vector<std::string> pages = linesStartingWith(info, "Pages:");
    ASSERT_EQ(pages.size(), 1u) << info;
    EXPECT_EQ(std::atoi(pages[0].substr(6).c_str()), 1) << info;
    const std::vector<std::string> size = linesStartingWith(info, "Page size:");
    ASSERT_EQ(size.size(), 1u) << info;
    EXPECT_NE(size[0].find("(A4)"), std::string::npos) << info;
    EXPECT_EQ(folderEntries(folder), (std::vector<std::string>{"plan.jpg", "plan.pdf"}));
    EXPECT_EQ(testsupport::readText(folder + "/plan.jpg"), users);
    run->expectCleanEnd();
}

// "save a copy as…" writes the project's archive where the save dialog
// says. "write to support" with the box checked hands the desktop one mail
// link, subject "Crash report", and copies the project beside the program's
// temporary files for the mail.
TEST_F(ShareScreen, CopyOfTheProjectAndSupportMail)
{
    using namespace share_screen_program_test;
    HD_REQUIRE_TOOL(HD_UNZIP, "unzip");
    ASSERT_TRUE(launch()) << programOutput();

    const std::string folder = harness.home() + "/Copies";
    fs::create_directories(folder);
    const std::string copy = folder + "/copy.cblk";
    ASSERT_TRUE(run->click(ui::kShareSaveCopy));
    std::string failure;
    ASSERT_TRUE(run->answerDialog("Save As", copy, failure)) << failure;
    // Written whole under its name: once it is there, it is complete.
    ASSERT_TRUE(testsupport::waitUntil([&] { return fs::is_regular_file(copy); }, 60s))
        << programOutput();
    std::string listing;
    ASSERT_EQ(harness.runTool({HD_UNZIP, "-l", copy}, listing), 0) << listing;
    EXPECT_NE(listing.find(" project.proto\n"), std::string::npos) << listing;
    // The copy made for the dialog goes once saved.
    const std::string attachment = run->programTemporary() + "/Fixture house.cblk";
    EXPECT_TRUE(testsupport::waitUntil([&] { return !fs::exists(attachment); }, 30s));

    const auto mailLinks = [&] { return linesStartingWith(testsupport::readText(run->opened()), "mailto:"); };
    ASSERT_TRUE(run->click(ui::kShareAttachProject));
    ASSERT_TRUE(run->click(ui::kShareSupport));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !mailLinks().empty(); }, 60s)) << programOutput();
    EXPECT_TRUE(fs::is_regular_file(attachment));
    run->expectCleanEnd();
    const std::vector<std::string> links = mailLinks();
    ASSERT_EQ(links.size(), 1u) << testsupport::readText(run->opened());
    const QUrl link(QString::fromStdString(links[0]));
    EXPECT_EQ(QUrlQuery(link).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded).toStdString(),
              "Crash report")
        << links[0];
}
