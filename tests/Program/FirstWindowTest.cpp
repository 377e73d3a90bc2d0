// The program end to end: started in a private home on a virtual X server of
// its own, it shows its first window on the projects, makes a new project
// with an empty plan, hands a later start's project over, and ends cleanly
// on SIGTERM with its window size saved.
#include "Core/core.pb.h"
#include "DrivenProgram.h"
#include "ProgramHarness.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

using Program = programtest::DrivenProgram;

TEST_F(Program, FirstWindow)
{
    using testsupport::lastLines;
    const auto started = std::chrono::steady_clock::now();
    // In English, whatever the machine's language: the user interface's
    // first line shows a translated text.
    startProgram();
    ASSERT_TRUE(program->waitForOutput("ApplicationWrapper::engineInit", 60s)) << lastLines(program->output());
    const auto firstFrame = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                   started);
    RecordProperty("startToFirstFrameMs", int(firstFrame.count()));
    std::printf("start to the first frame: %d ms\n", int(firstFrame.count()));
    // The user interface reads the contextual menu's face as soon as the
    // engine exists, before anything is selected: the switch shows "visible";
    // the user starts with the selection tool (state 1).
    EXPECT_TRUE(program->waitForOutput("Contextual menu ready, isVisible: true, selected tool: 1", 30s))
        << lastLines(program->output());
    // The catalogue updater's face, the settings, the skin and the
    // translations answer as soon as the user interface loads; the localizer,
    // the projects and the texture importer once the engine exists.
    EXPECT_TRUE(program->waitForOutput("Online database ready, available: false", 30s))
        << lastLines(program->output());
    const std::string output = program->output();
    const size_t ready = output.find("Settings ready, skin: AlderThemeMilli, skin manager: object, translated: Error");
    EXPECT_NE(ready, std::string::npos) << lastLines(output);
    EXPECT_TRUE(program->waitForOutput("Localizer ready: object", 30s)) << lastLines(program->output());
    // The projects' face and its list come with the engine, not before.
    EXPECT_TRUE(program->waitForOutput("Projects ready: object object", 30s)) << lastLines(program->output());
    EXPECT_NE(program->output().find("Projects before the engine: undefined undefined"), std::string::npos)
        << lastLines(program->output());
    EXPECT_TRUE(program->waitForOutput("Texture importer ready: true", 30s)) << lastLines(program->output());
    EXPECT_LT(ready, program->output().find("Texture importer ready: true"));
    // The same handler browses the catalogue through an "ObjectsDB" of its
    // own: the sample catalogue's three roots, in their order.
    EXPECT_TRUE(program->waitForOutput("Catalogue ready, root categories: objects,materials,furnishings", 30s))
        << lastLines(program->output());

    ASSERT_TRUE(awaitWindow()) << lastLines(program->output());
    // The program starts on the projects: a new project opens the plan.
    std::string failure;
    ASSERT_TRUE(harness.createProject(*program, window, "My house", failure))
        << failure << "\n" << lastLines(program->output());
    // The plan is drawn by the frames after the engine set-up: the picture
    // is taken again until it shows more than the background.
    const std::string shot = harness.home() + "/first.png";
    EXPECT_TRUE(harness.waitForDrawing(window, shot)) << "the window shows a single colour";

    // Four walls around a rectangle, typed as a user does: F6 before each.
    ASSERT_TRUE(harness.drawWalls(*program, window, {{300, 200}, {700, 200}, {700, 500}, {300, 500}, {300, 200}},
                                  {"key", "F6"}, failure))
        << failure << "\n"
        << lastLines(program->output());
    std::string typed;
    // The fourth wall closed the other three into a room.
    EXPECT_TRUE(program->waitForOutput("Create_new_room_from_free_walls", 30s)) << lastLines(program->output());
    const std::string walls = harness.home() + "/walls.png";
    ASSERT_TRUE(harness.settledScreenshot(window, walls));

    // F10 turns to the 3D view: its picture differs in more than a tenth of
    // the pixels from the empty plan, and from the plan with the walls too
    // (the room's fill alone changes a fifth of the first).
    ASSERT_EQ(harness.runTool({"xdotool", "key", "F10"}, typed), 0) << typed;
    ASSERT_TRUE(program->waitForOutput("Switch_to_3D_view", 30s)) << lastLines(program->output());
    const std::string view3D = harness.home() + "/view3d.png";
    const auto turned = std::chrono::steady_clock::now() + 60s;
    do
        ASSERT_TRUE(harness.settledScreenshot(window, view3D));
    while (harness.differingShare(walls, view3D) <= 0.1 && std::chrono::steady_clock::now() < turned);
    EXPECT_GT(harness.differingShare(shot, view3D), 0.1) << "the 3D view looks like the empty plan";
    EXPECT_GT(harness.differingShare(walls, view3D), 0.1) << "the 3D view looks like the plan";
    EXPECT_EQ(program->countInOutput("Free_wall_Add_new"), 4) << lastLines(program->output());
    // The pictures outlive the test's home in the folder named by
    // HD_KEEP_SCREENSHOTS, for a look by eye.
    if (const char* keep = std::getenv("HD_KEEP_SCREENSHOTS"))
        for (const std::string& picture : {shot, walls, view3D})
            std::filesystem::copy_file(picture,
                                       std::string(keep) + "/" + std::filesystem::path(picture).filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);

    // A later start with a project named from its own folder ends, and the
    // running program gets the absolute path.
    const std::string elsewhere = harness.home() + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::unique_ptr<testsupport::ChildProcess> later = laterStart("rel/house.cblk", elsewhere);
    EXPECT_EQ(later->waitForExit(testsupport::kProgramEnd), 0) << lastLines(later->output());
    EXPECT_TRUE(program->waitForOutput(elsewhere + "/rel/house.cblk", 30s)) << lastLines(program->output());
    EXPECT_TRUE(program->running());

    expectCleanEnd();

    // The window's size reached the settings file.
    std::ifstream file(harness.home() + "/Documents/Casabloc/settings.proto", std::ios::binary);
    ASSERT_TRUE(file.good());
    proto::core::Settings settings;
    ASSERT_TRUE(settings.ParseFromIstream(&file));
    EXPECT_EQ(settings.window_width(), 1024);
    EXPECT_EQ(settings.window_height(), 600);
}

// A start that can't reach its display says so in one line, naming the
// display it asked for (by DISPLAY or -display) or saying that none is set,
// and ends with a status of its own, without an abort or a crash report; the
// next start opens the project as usual.
TEST_F(Program, AStartWithoutItsDisplaySaysOneLineAndTheNextGoesOn)
{
    using testsupport::lastLines;
    ASSERT_TRUE(startOnFixture("Kept")) << startFailure();
    EXPECT_EQ(end(), 0) << lastLines(program->output());

    const struct
    {
        const char* display;
        std::vector<std::string> arguments;
        const char* said;
    } starts[] = {
        {":65000", {"-console"}, "(could not connect to display :65000)"},
        {":65000", {"-console", "-display", ":65001"}, "(could not connect to display :65001)"},
        {"", {"-console"}, "(no display is set: DISPLAY is empty and no -display argument is given)"},
    };
    for (const auto& start : starts)
    {
        SCOPED_TRACE(std::string("DISPLAY=") + start.display + " " + testing::PrintToString(start.arguments));
        programtest::Start unreachable;
        unreachable.environment = {{"DISPLAY", start.display}, {"QT_QPA_PLATFORM", "xcb"}};
        unreachable.arguments = start.arguments;
        startProgram(unreachable);
        EXPECT_EQ(program->waitForExit(testsupport::kProgramEnd), 2) << lastLines(program->output());
        const std::string said = program->output();
        EXPECT_EQ(program->countInOutput(std::string("Can't start: no display can be opened ") + start.said), 1)
            << said;
        EXPECT_EQ(program->countInOutput("Can't start"), 1) << said;
        EXPECT_EQ(said.find("Hardware exception"), std::string::npos) << lastLines(said);
        EXPECT_FALSE(std::filesystem::exists(home + "/crash.log"));
    }

    ASSERT_TRUE(launchOnProject()) << startFailure();
    expectCleanEnd();
}
