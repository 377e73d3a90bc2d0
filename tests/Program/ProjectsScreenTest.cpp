// The projects screen end to end, driven as a user drives it: a first launch
// opens the sample house; a new project, a folder, a drag into the folder, a
// rename, a copy and its deletion leave exactly those archives on disk; a
// restart reopens the project last opened, and a start with an archive of
// another folder imports and opens it.
#include "DrivenProgram.h"
#include "Platform/FileHelper.h"
#include "ProgramHarness.h"
#include "TestData.h"
#include "UiLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace projects_screen_test
{
namespace fs = std::filesystem;
namespace ui = testsupport::uilayout;
using testsupport::kAnswerBound;

const char* const kShown = "Projects screen shown";

// Whether the condition comes to hold: the program moves files in its own
// process and tells the test nothing of it. Bounded by the suite's budget
// alone: a loaded machine can take minutes over a step.
bool eventually(const std::function<bool()>& condition)
{
    return testsupport::waitUntil(condition, kAnswerBound);
}

// The archives under the projects folder, relative to it, sorted.
std::vector<std::string> relativeArchives(const std::string& home)
{
    const fs::path root = fs::path(home) / "Documents/Casabloc/projects";
    std::vector<std::string> found;
    for (const std::string& archive : testsupport::projectArchives(home))
        found.push_back(fs::relative(archive, root).string());
    std::sort(found.begin(), found.end());
    return found;
}

// How many colours the tile in the row and column of the grid shows,
// inside its margin.
int tileColours(testsupport::ProgramHarness& harness, const std::string& png, int row, int column)
{
    return harness.colourCount(png, ui::kGridLeft + column * ui::kTileWidth + 8,
                               ui::kGridTop + row * ui::kTileHeight + 8, ui::kTileWidth - 16, ui::kTileHeight - 16);
}

// A first launch: the sample house is copied and opens.
class ProjectsScreen : public programtest::DrivenProgram
{
protected:
    ProjectsScreen() : DrivenProgram(true) {}

    // The xdotool commands, run with the window focused.
    bool run(std::vector<std::string> script)
    {
        script.insert(script.begin(), {"xdotool", "windowfocus", "--sync", window});
        return harness.runTool(script, typed) == 0;
    }
    // A click of that button ("1" left, "3" right) and half a second to answer.
    bool clickWith(int x, int y, const char* button = "1")
    {
        return run({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", button, "sleep",
                    "0.5"});
    }
    // The projects button, until the screen tells that it shows.
    bool showProjects()
    {
        const int shown = program->countInOutput(kShown);
        return clickWith(ui::kProjects.x, ui::kProjects.y) && program->waitForOutput(kShown, kAnswerBound, shown + 1);
    }
    // Clicks what asks for a name of that purpose, types the name (in place
    // of the one offered, or after it) and Enter.
    bool askName(const char* purpose, int x, int y, const std::string& name, bool replace = true)
    {
        const std::string asked = std::string("Projects screen asks for a name: ") + purpose;
        const int before = program->countInOutput(asked);
        return clickWith(x, y) && program->waitForOutput(asked, kAnswerBound, before + 1) &&
               run({"key", replace ? "ctrl+a" : "End", "type", "--delay", "50", name}) &&
               run({"key", "Return", "sleep", "0.5"});
    }
};
} // namespace projects_screen_test

using projects_screen_test::ProjectsScreen;

TEST_F(ProjectsScreen, FirstLaunchSampleThenProjectsFoldersAndRestart)
{
    using namespace projects_screen_test;
    using testsupport::lastLines;
    const fs::path projects = fs::path(home) / "Documents/Casabloc/projects";

    ASSERT_TRUE(launch("Opening project \"The Modern Farmhouse\"")) << lastLines(program->output());

    // The sample house fills the plan with more than one colour.
    const std::string sample = home + "/sample.png";
    ASSERT_TRUE(eventually(
        [&] { return harness.settledScreenshot(window, sample) && harness.colourCount(sample) > 1; }));

    // Its tile is on the projects screen, after the new project's.
    ASSERT_TRUE(showProjects()) << typed << lastLines(program->output());
    const std::string grid = home + "/grid.png";
    ASSERT_TRUE(eventually(
        [&] { return harness.settledScreenshot(window, grid) && tileColours(harness, grid, 0, 1) > 1; }));
    // Left for the projects, its archive holds a picture of the plan for the tile.
    const std::vector<std::string> sampleArchives = relativeArchives(home);
    ASSERT_EQ(sampleArchives.size(), 1u);
    std::vector<std::string> entries;
    ASSERT_TRUE(platform::FileHelper::listFilesInArchive((projects / sampleArchives.front()).string(), entries));
    EXPECT_NE(std::find(entries.begin(), entries.end(), "project.proto.bmp"), entries.end());

    // A new project opens on an empty plan, unlike the sample's.
    std::string failure;
    ASSERT_TRUE(harness.createProject(*program, window, "Villa", failure)) << failure << lastLines(program->output());
    EXPECT_TRUE(fs::exists(projects / "Villa.cblk"));
    const std::string empty = home + "/empty.png";
    ASSERT_TRUE(harness.settledScreenshot(window, empty));
    EXPECT_GT(harness.differingShare(sample, empty), 0.005) << "the sample house looks like an empty project";

    // Back on the projects, the newest first: the new project's tile.
    ASSERT_TRUE(showProjects()) << typed << lastLines(program->output());
    ASSERT_TRUE(eventually(
        [&] { return harness.settledScreenshot(window, grid) && tileColours(harness, grid, 0, 1) > 1; }));

    // A folder, listed before the projects; the project dragged onto it.
    ASSERT_TRUE(askName("folder", ui::kNewFolder.x, ui::kNewFolder.y, "Old")) << typed;
    ASSERT_TRUE(eventually([&] { return fs::is_directory(projects / "Old"); }));
    // The drag starts once the grid shows the folder: the projects have
    // moved one tile on, the sample's to the second row's second column. A
    // busy program draws the new grid a while after the folder is made.
    ASSERT_TRUE(eventually(
        [&] { return harness.settledScreenshot(window, grid) && tileColours(harness, grid, 1, 1) > 1; }));
    const int villaX = ui::tileCentreX(0);
    const int villaY = ui::tileCentreY(1);
    const int oldX = ui::tileCentreX(1);
    const int oldY = ui::tileCentreY(0);
    std::vector<std::string> drag{"mousemove", "--window", window, std::to_string(villaX), std::to_string(villaY),
                                  "mousedown", "1", "sleep", "0.3"};
    for (int k = 1; k <= 10; ++k)
        drag.insert(drag.end(), {"mousemove", "--window", window, std::to_string(villaX + (oldX - villaX) * k / 10),
                                 std::to_string(villaY + (oldY - villaY) * k / 10), "sleep", "0.1"});
    drag.insert(drag.end(), {"sleep", "0.3", "mouseup", "1"});
    ASSERT_TRUE(run(drag)) << typed;
    ASSERT_TRUE(eventually([&] { return fs::exists(projects / "Old/Villa.cblk"); })) << lastLines(program->output());

    // The folder opened: its project stands in the row after the folder's.
    ASSERT_TRUE(clickWith(oldX, oldY));
    ASSERT_TRUE(eventually([&] {
        return harness.settledScreenshot(window, grid) &&
               harness.colourCount(grid, ui::kFolderPath.x - 230, ui::kFolderPath.y - 10, 460, 20) > 1;
    }));
    // Selected by a right click and renamed.
    ASSERT_TRUE(clickWith(villaX, villaY, "3"));
    ASSERT_TRUE(askName("rename", ui::kRename.x, ui::kRename.y, "Villa 2")) << typed;
    ASSERT_TRUE(eventually([&] { return fs::exists(projects / "Old/Villa 2.cblk"); })) << lastLines(program->output());

    // Selected again (the rename may leave it so or not) and copied; the
    // copy found by a search, selected alone and deleted.
    ASSERT_TRUE(clickWith(ui::kClearSelection.x, ui::kClearSelection.y));
    ASSERT_TRUE(clickWith(villaX, villaY, "3"));
    ASSERT_TRUE(clickWith(ui::kDuplicate.x, ui::kDuplicate.y));
    ASSERT_TRUE(eventually([&] { return relativeArchives(home).size() == 3; })) << lastLines(program->output());
    ASSERT_TRUE(clickWith(ui::kClearSelection.x, ui::kClearSelection.y));
    ASSERT_TRUE(clickWith(ui::kSearch.x, ui::kSearch.y) && run({"type", "--delay", "50", "copy"})) << typed;
    ASSERT_TRUE(harness.settledScreenshot(window, grid));
    ASSERT_TRUE(clickWith(ui::tileCentreX(1), ui::tileCentreY(0), "3"));
    ASSERT_TRUE(clickWith(ui::kDelete.x, ui::kDelete.y));
    ASSERT_TRUE(clickWith(ui::kDeleteConfirm.x, ui::kDeleteConfirm.y));
    ASSERT_TRUE(eventually([&] { return relativeArchives(home).size() == 2; })) << lastLines(program->output());
    EXPECT_EQ(relativeArchives(home), (std::vector<std::string>{"Old/Villa 2.cblk", "The Modern Farmhouse.cblk"}));
    std::string listing;
    EXPECT_EQ(harness.runTool({"unzip", "-l", (projects / "Old/Villa 2.cblk").string()}, listing), 0) << listing;
    EXPECT_NE(listing.find("project.proto"), std::string::npos) << listing;

    expectCleanEnd();

    // A restart in the same home reopens the project last opened, found by
    // its archive.
    startProgram();
    EXPECT_TRUE(program->waitForOutput("Opening project \"Villa 2\"", kAnswerBound)) << lastLines(program->output());
    std::string settings;
    const std::string decode = std::string("'") + HD_PROTOC + "' --proto_path='" + HD_SCHEMA_ROOT +
                               "' --decode=proto.core.Settings Core/core.proto < '" + home +
                               "/Documents/Casabloc/settings.proto'";
    EXPECT_EQ(harness.runTool({"sh", "-c", decode}, settings), 0) << settings;
    EXPECT_NE(settings.find("project_path_to_load_at_start: \"" + (projects / "Old/Villa 2.cblk").string() + "\""),
              std::string::npos)
        << settings;
    expectCleanEnd();

    // A start with an archive of another folder imports and opens it.
    const fs::path elsewhere = fs::path(home) / "elsewhere";
    fs::create_directories(elsewhere);
    fs::copy_file(projects / "Old/Villa 2.cblk", elsewhere / "Villa 2.cblk");
    programtest::Start withArchive;
    withArchive.arguments = {"-console", (elsewhere / "Villa 2.cblk").string()};
    startProgram(withArchive);
    EXPECT_TRUE(program->waitForOutput("import project: " + (elsewhere / "Villa 2.cblk").string(), kAnswerBound))
        << lastLines(program->output());
    EXPECT_TRUE(eventually([&] { return relativeArchives(home).size() == 3; })) << lastLines(program->output());
    EXPECT_TRUE(program->waitForOutput("Opening project \"Villa 2 ", kAnswerBound)) << lastLines(program->output());
    expectCleanEnd();
}

// Selected and renamed from the toolbar, the project stays selected under its
// new name: the toolbar's Delete then deletes it. (The rebuild that the
// rename's metadata write makes used to drop the selection and leave the
// toolbar, whose Delete asked and deleted nothing.)
TEST_F(ProjectsScreen, TheToolbarActsOnTheProjectItRenamed)
{
    using namespace projects_screen_test;
    using testsupport::lastLines;
    const fs::path projects = fs::path(home) / "Documents/Casabloc/projects";
    ASSERT_TRUE(launch("Opening project \"The Modern Farmhouse\"")) << lastLines(program->output());
    ASSERT_TRUE(showProjects()) << typed << lastLines(program->output());
    ASSERT_EQ(relativeArchives(home), std::vector<std::string>{"The Modern Farmhouse.cblk"});

    ASSERT_TRUE(clickWith(ui::tileCentreX(1), ui::tileCentreY(0), "3")) << typed;
    ASSERT_TRUE(askName("rename", ui::kRename.x, ui::kRename.y, "Farm")) << typed;
    ASSERT_TRUE(eventually([&] { return relativeArchives(home) == std::vector<std::string>{"Farm.cblk"}; }))
        << lastLines(program->output());
    // The toolbar's Rename offers the new name.
    ASSERT_TRUE(askName("rename", ui::kRename.x, ui::kRename.y, " 2", false)) << typed;
    ASSERT_TRUE(eventually([&] { return relativeArchives(home) == std::vector<std::string>{"Farm 2.cblk"}; }))
        << lastLines(program->output());
    EXPECT_FALSE(picture("projects-renamed").empty());

    ASSERT_TRUE(clickWith(ui::kDelete.x, ui::kDelete.y)) << typed;
    ASSERT_TRUE(clickWith(ui::kDeleteConfirm.x, ui::kDeleteConfirm.y)) << typed;
    EXPECT_TRUE(eventually([&] { return relativeArchives(home).empty(); })) << lastLines(program->output());
    EXPECT_EQ(program->countInOutput("deleteSelection: nothing is selected"), 0) << lastLines(program->output());
    expectCleanEnd();
}
