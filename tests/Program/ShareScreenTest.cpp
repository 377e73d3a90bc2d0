// The share screen end to end: the program started on the fixture house in
// a fresh home on a virtual X server, its share screen opened from the plan
// editor and driven with the mouse and the keyboard, the platform's dialogs
// answered by typing; what it did is read back from the files it wrote
// (screenshots, the OBJ export read by assimp, the PDF page read by pdfinfo,
// the project copy listed by unzip) and from a recording "xdg-open" put
// first on the program's PATH, which receives the mail link.
#include "Core/core.pb.h"
#include "DrivenProgram.h"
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

} // namespace share_screen_program_test

// The program on the fixture house in a private home with a display of its
// own, its temporary folder in the home and the recording "xdg-open" first
// on its PATH, driven through the share screen.
class ShareScreen : public programtest::DrivenProgram
{
protected:
    // Started, the plan drawn and the share screen opened by the editor's
    // button; whether all of it happened. A uuid given replaces the one the
    // fixture's metadata store.
    bool launchShare(const std::string* storedUuid = nullptr)
    {
        namespace fs = std::filesystem;
        const std::string bin = home + "/bin";
        fs::create_directories(temporary());
        testsupport::writeText(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + opened() + "'\n");
        const std::string archive = testsupport::writeFixtureProject(home, "Fixture house");
        if (archive.empty() || !fs::is_regular_file(bin + "/xdg-open"))
            return false;
        if (storedUuid && !testsupport::changeStoredMetaData(archive, [storedUuid](proto::core::ProjectMetaData& stored) {
                stored.set_uuid(*storedUuid);
            }))
            return false;
        fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        programtest::Start how;
        how.environment = {{"TMPDIR", temporary()}, {"PATH", bin + ":" + (path ? path : "/usr/bin:/bin")}};
        return launch("View ready: plan", how) && click(testsupport::uilayout::kShare) &&
               program->waitForOutput("Share screen shown", std::chrono::seconds(60));
    }

    // The program's temporary folder, and its own folder in it.
    std::string temporary() const { return home + "/tmp"; }
    std::string programTemporary() const { return temporary() + "/Casabloc_" + std::to_string(geteuid()); }
    // The open project's pictures: the one folder in "CblkScreenshots" that
    // is no other project's (each project keeps its own, named after its
    // uuid).
    std::string screenshots() const
    {
        const std::string all = programTemporary() + "/CblkScreenshots";
        std::error_code error;
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(all, error))
            if (entry.is_directory() && entry.path().filename() != kOtherProject)
                return entry.path().string();
        return all + "/none";
    }
    // The folder of another project's pictures.
    static constexpr const char* kOtherProject = "another-house";
    // What the recording "xdg-open" received, one call a line.
    std::string opened() const { return home + "/xdg-open.log"; }

    // Types the path into the dialog of that title once it shows (after
    // clearing its name field) and presses Enter; what went wrong is left
    // in `typed`.
    bool answerDialog(const std::string& title, const std::string& path)
    {
        const std::string dialog = harness.waitForWindow(title, std::chrono::seconds(60));
        if (dialog.empty())
        {
            typed = "no dialog \"" + title + "\"";
            return false;
        }
        return harness.runTool({"xdotool", "windowfocus", "--sync", dialog, "key", "ctrl+a", "BackSpace", "type",
                                "--delay", "20", path},
                               typed) == 0 &&
               harness.runTool({"xdotool", "key", "Return"}, typed) == 0;
    }

    // Pictures of the window, each once it stopped changing, until one
    // shows what the condition asks (given the picture's path), for at most
    // a minute; whether one did.
    bool pictureUntil(const std::string& name, const std::function<bool(const std::string&)>& condition)
    {
        const std::string path = home + "/" + name + ".png";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;)
        {
            if (harness.settledScreenshot(window, path) && condition(path))
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
        }
    }

    std::string programOutput() const { return program ? testsupport::lastLines(program->output()) : ""; }
};

// "take" and "take the plan": the strip shows two pictures, the folder holds
// the two numbered files. The first picked and removed: one file, numbered
// 00, with the bytes of the second, and one picture in the strip.
TEST_F(ShareScreen, ScreenshotsAreTakenShownAndRemoved)
{
    using namespace share_screen_program_test;
    // Pictures of another house, and one left loose by an older version:
    // this house's strip shows none of them.
    const std::string all = programTemporary() + "/CblkScreenshots";
    fs::create_directories(all + "/" + kOtherProject);
    for (const std::string& picture : {all + "/" + kOtherProject + "/Screenshot_00.jpg", all + "/Screenshot_00.jpg"})
        ASSERT_EQ(harness.runTool({"convert", "-size", "160x120", "plasma:", picture}, typed), 0) << typed;
    ASSERT_TRUE(launchShare()) << programOutput();

    // Whether the strip's place of that number shows a picture: a picture
    // has many colours, an empty place the panel's one.
    const auto shown = [&](const std::string& picture, int place) {
        const int left = ui::kShareFirstScreenshot.x - ui::kScreenshotWidth / 2 + place * ui::kScreenshotStep;
        const int top = ui::kShareFirstScreenshot.y - ui::kScreenshotHeight / 2;
        return harness.colourCount(picture, left + 8, top + 8, ui::kScreenshotWidth - 16,
                                   ui::kScreenshotHeight - 16) > 8;
    };
    ASSERT_TRUE(click(ui::kShareTake));
    ASSERT_TRUE(program->waitForOutput("Screenshot strip: 1", 60s)) << programOutput();
    ASSERT_TRUE(click(ui::kShareTakePlan));
    ASSERT_TRUE(program->waitForOutput("Screenshot strip: 2", 60s)) << programOutput();
    EXPECT_EQ(folderEntries(screenshots()), (std::vector<std::string>{"Screenshot_00.jpg", "Screenshot_01.jpg"}));
    EXPECT_TRUE(pictureUntil("two", [&](const std::string& picture) {
        return shown(picture, 0) && shown(picture, 1) && !shown(picture, 2);
    }));

    // The view and the plan make two different pictures.
    const std::string second = testsupport::readText(screenshots() + "/Screenshot_01.jpg");
    ASSERT_FALSE(second.empty());
    ASSERT_NE(testsupport::readText(screenshots() + "/Screenshot_00.jpg"), second);
    ASSERT_TRUE(click(ui::kShareFirstScreenshot));
    ASSERT_TRUE(click(ui::kShareRemove));
    ASSERT_TRUE(program->waitForOutput("Screenshot strip: 1", 60s, 2)) << programOutput();
    EXPECT_EQ(folderEntries(screenshots()), std::vector<std::string>{"Screenshot_00.jpg"});
    EXPECT_EQ(testsupport::readText(screenshots() + "/Screenshot_00.jpg"), second);
    EXPECT_TRUE(pictureUntil("one", [&](const std::string& picture) {
        return shown(picture, 0) && !shown(picture, 1);
    }));
    expectCleanEnd();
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
    ASSERT_TRUE(launchShare()) << programOutput();

    const std::string obj = home + "/Desktop/Cblk_Exported_OBJ/export.obj";
    ASSERT_TRUE(click(ui::kShareObj));
    const std::string popup = harness.waitForWindow("COOL", 120s);
    ASSERT_FALSE(popup.empty()) << programOutput();
    EXPECT_TRUE(program->waitForOutput("Popup \"COOL\": Project exported to '" + obj + "'\n", 10s))
        << programOutput();
    ASSERT_EQ(harness.runTool({"xdotool", "windowfocus", "--sync", popup, "key", "Return"}, typed), 0) << typed;
    std::string info;
    ASSERT_EQ(harness.runTool({HD_ASSIMP, "info", obj}, info, 120s), 0) << info;
    // The summary's line "Meshes:" followed by their number.
    int meshes = 0;
    for (const std::string& line : linesStartingWith(info, "Meshes:"))
        meshes = std::max(meshes, std::atoi(line.substr(7).c_str()));
    EXPECT_GE(meshes, 1) << info;

    const std::string folder = home + "/Pictures of the house";
    const std::string users = "the user's own picture";
    testsupport::writeText(folder + "/plan.jpg", users);
    ASSERT_EQ(testsupport::readText(folder + "/plan.jpg"), users);
    const std::string pdf = folder + "/plan.pdf";
    ASSERT_TRUE(click(ui::kSharePrintSave));
    ASSERT_TRUE(answerDialog("Save As", pdf)) << typed;
    ASSERT_TRUE(program->waitForOutput("file saved: " + pdf, 120s)) << programOutput();
    ASSERT_EQ(harness.runTool({HD_PDFINFO, pdf}, info), 0) << info;
    const std::vector<std::string> pages = linesStartingWith(info, "Pages:");
    ASSERT_EQ(pages.size(), 1u) << info;
    EXPECT_EQ(std::atoi(pages[0].substr(6).c_str()), 1) << info;
    const std::vector<std::string> size = linesStartingWith(info, "Page size:");
    ASSERT_EQ(size.size(), 1u) << info;
    EXPECT_NE(size[0].find("(A4)"), std::string::npos) << info;
    EXPECT_EQ(folderEntries(folder), (std::vector<std::string>{"plan.jpg", "plan.pdf"}));
    EXPECT_EQ(testsupport::readText(folder + "/plan.jpg"), users);
    expectCleanEnd();
}

// "save a copy as…" writes the project's archive where the save dialog
// says. "write to support" with the box checked hands the desktop one mail
// link, subject "Crash report", and copies the project beside the program's
// temporary files for the mail.
TEST_F(ShareScreen, CopyOfTheProjectAndSupportMail)
{
    using namespace share_screen_program_test;
    HD_REQUIRE_TOOL(HD_UNZIP, "unzip");
    ASSERT_TRUE(launchShare()) << programOutput();

    const std::string folder = home + "/Copies";
    fs::create_directories(folder);
    const std::string copy = folder + "/copy.cblk";
    ASSERT_TRUE(click(ui::kShareSaveCopy));
    ASSERT_TRUE(answerDialog("Save As", copy)) << typed;
    // Written whole under its name: once it is there, it is complete.
    ASSERT_TRUE(testsupport::waitUntil([&] { return fs::is_regular_file(copy); }, 60s))
        << programOutput();
    std::string listing;
    ASSERT_EQ(harness.runTool({HD_UNZIP, "-l", copy}, listing), 0) << listing;
    EXPECT_NE(listing.find(" project.proto\n"), std::string::npos) << listing;
    // The copy made for the dialog goes once saved.
    const std::string attachment = programTemporary() + "/Fixture house.cblk";
    EXPECT_TRUE(testsupport::waitUntil([&] { return !fs::exists(attachment); }, 30s));

    const auto mailLinks = [&] { return linesStartingWith(testsupport::readText(opened()), "mailto:"); };
    ASSERT_TRUE(click(ui::kShareAttachProject));
    ASSERT_TRUE(click(ui::kShareSupport));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !mailLinks().empty(); }, 60s)) << programOutput();
    EXPECT_TRUE(fs::is_regular_file(attachment));
    expectCleanEnd();
    const std::vector<std::string> links = mailLinks();
    ASSERT_EQ(links.size(), 1u) << testsupport::readText(opened());
    const QUrl link(QString::fromStdString(links[0]));
    EXPECT_EQ(QUrlQuery(link).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded).toStdString(),
              "Crash report")
        << links[0];
}

// A project whose stored uuid reaches out of the screenshots folder (a file
// copied in from elsewhere) gets a fresh one: its pictures are taken into a
// folder of its own there, and "Remove all" leaves the folder the uuid named
// as it was.
class ProjectUuids : public ShareScreen
{
};

TEST_F(ProjectUuids, RemoveAllTouchesNothingOutsideTheScreenshotsFolder)
{
    using namespace share_screen_program_test;
    const std::string victim = programTemporary() + "/victim";
    fs::create_directories(victim);
    testsupport::writeText(victim + "/notes.txt", "the user's notes");
    const std::string stored = "../victim";
    ASSERT_TRUE(launchShare(&stored)) << programOutput();

    ASSERT_TRUE(click(ui::kShareTake));
    ASSERT_TRUE(program->waitForOutput("Screenshot strip: 1", 60s))
        << "in the folder the uuid named: " << testing::PrintToString(folderEntries(victim)) << "\n"
        << programOutput();
    const std::string folder = screenshots();
    EXPECT_EQ(fs::path(folder).parent_path().filename(), "CblkScreenshots") << folder;
    EXPECT_EQ(fs::path(folder).filename().string().size(), 36u) << folder;
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"Screenshot_00.jpg"});
    // The strip may have told "0" before the first picture: the count
    // after the click is the one that follows "Remove all".
    const int emptied = program->countInOutput("Screenshot strip: 0");
    ASSERT_TRUE(click(ui::kShareRemoveAll));
    ASSERT_TRUE(program->waitForOutput("Screenshot strip: 0", 60s, emptied + 1)) << programOutput();
    EXPECT_EQ(folderEntries(victim), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(testsupport::readText(victim + "/notes.txt"), "the user's notes");
    EXPECT_TRUE(folderEntries(folder).empty());
    expectCleanEnd();
}
