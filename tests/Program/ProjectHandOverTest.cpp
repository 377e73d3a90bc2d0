// A project archive opened while the program runs: the later start hands
// its path over and ends, the running program imports the archive into its
// projects folder and opens it, whatever the case of its extension. An
// option alone only raises the window.
// A program whose window is destroyed from outside ends, so that a later
// start has a window of its own.
#include "DecodedScene.h"
#include "DrivenProgram.h"
#include "FixtureProject.h"
#include "ProgramHarness.h"
#include "TestData.h"
#include "UiLayout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::set<std::string> archivesIn(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error))
        if (entry.path().extension() == ".cblk")
            names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

// The walls' node lists of the saved scene, over every storey.
int savedNodeLists(const std::string& home)
{
    return testsupport::savedNodeLists(testsupport::decodedScene(home));
}
} // namespace

using ProjectHandOver = programtest::DrivenProgram;

TEST_F(ProjectHandOver, ALaterStartsArchiveIsImportedAndOpened)
{
    using testsupport::kAnswerBound;
    using testsupport::lastLines;
    // The archive the desktop hands over, lying outside the projects
    // folder, and the same file with its extension in capitals.
    const std::string fixture = testsupport::writeFixtureProject(harness.home() + "/fixture", "house");
    ASSERT_FALSE(fixture.empty());
    const std::string handed = harness.home() + "/Downloads";
    fs::create_directories(handed);
    fs::copy_file(fixture, handed + "/house.cblk");
    fs::copy_file(fixture, handed + "/house.CBLK");
    const std::string projects = harness.home() + "/Documents/Casabloc/projects";

    // Without a project to reopen, it starts on the projects.
    ASSERT_TRUE(launch("Projects screen shown")) << lastLines(program->output());
    const std::set<std::string> before = archivesIn(projects);
    const int opened = program->countInOutput("Opening project");

    // Each later start ends at once, 0, whatever it handed over; the
    // program hears of each in turn.
    // An option alone hands over no file: only the program's name, which
    // raises the window.
    struct Row
    {
        std::string argument;
        std::string message;
        bool imported;
    };
    const Row rows[] = {
        {handed + "/house.CBLK", handed + "/house.CBLK", true},
        {"-console", "Casabloc", false},
        {handed + "/house.cblk", handed + "/house.cblk", true},
    };
    int imports = 0;
    for (const Row& row : rows)
    {
        const auto started = std::chrono::steady_clock::now();
        std::unique_ptr<testsupport::ChildProcess> later = laterStart(row.argument);
        EXPECT_EQ(later->waitForExit(testsupport::kProgramEnd), 0)
            << row.argument << "\n" << lastLines(later->output());
        RecordProperty("handOverMs " + row.argument,
                       int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                 started)
                               .count()));
        EXPECT_TRUE(program->waitForOutput("Message from a later start: \"" + row.message + "\"", kAnswerBound))
            << lastLines(program->output());
        // Each archive became a project of its own, loaded and current; the
        // option changed nothing. The import is logged after the message, in
        // a later turn of the program's event loop.
        if (row.imported)
        {
            EXPECT_TRUE(program->waitForOutput("import project: " + row.argument, kAnswerBound)) << row.argument;
        }
        imports += row.imported ? 1 : 0;
        EXPECT_TRUE(program->waitForOutput("Opening project", kAnswerBound, opened + imports))
            << lastLines(program->output());
        EXPECT_EQ(program->countInOutput("import project: " + row.argument), row.imported ? 1 : 0) << row.argument;
    }
    EXPECT_EQ(program->countInOutput("Opening project"), opened + 2);
    std::set<std::string> added;
    for (const std::string& name : archivesIn(projects))
        if (!before.count(name))
            added.insert(name);
    EXPECT_EQ(added.size(), 2u) << lastLines(program->output());
    EXPECT_EQ(program->countInOutput("Popup \""), 0) << lastLines(program->output());
    EXPECT_TRUE(fs::exists(handed + "/house.cblk"));
    EXPECT_TRUE(program->running());

    EXPECT_EQ(end(), 0) << lastLines(program->output());
}

// The window destroyed by another client, without a close request: the
// program ends with 0, the wall drawn before kept; the next start then
// shows its own window instead of handing over.
TEST_F(ProjectHandOver, AWindowDestroyedFromOutsideEndsTheRun)
{
    using testsupport::lastLines;
    ASSERT_FALSE(testsupport::writeFixtureProject(harness.home(), "Fixture house").empty());
    ASSERT_EQ(savedNodeLists(harness.home()), 1);

    ASSERT_TRUE(launch("View ready: plan")) << lastLines(program->output());
    std::string failure;
    ASSERT_TRUE(drawWalls({{350, 300}, {650, 300}}, failure))
        << failure << "\n"
        << lastLines(program->output());

    // The wall is saved as it is drawn.
    EXPECT_TRUE(testsupport::waitUntil([&] { return savedNodeLists(harness.home()) == 2; }, testsupport::kAnswerBound));
    // xdotool destroys the window and leaves its client running.
    std::string said;
    ASSERT_EQ(harness.runTool({"xdotool", "windowclose", window}, said), 0) << said;
    EXPECT_EQ(program->waitForExit(testsupport::kProgramEnd), 0) << lastLines(program->output());
    EXPECT_EQ(program->countInOutput("The window was destroyed without a close request"), 1)
        << lastLines(program->output());
    EXPECT_EQ(savedNodeLists(harness.home()), 2);

    EXPECT_TRUE(launch("View ready: plan")) << lastLines(program->output());
    EXPECT_EQ(end(), 0) << lastLines(program->output());
}
