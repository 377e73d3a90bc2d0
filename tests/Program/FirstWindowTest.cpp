// The program end to end: started in a private home on a virtual X server of
// its own, it shows its first window with the empty plan, hands a later
// start's project over, and ends cleanly on SIGTERM with its window size saved.
#include "Core/core.pb.h"
#include "ProgramHarness.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace first_window_test
{
using namespace std::chrono_literals;

// The end of the program's output, for failure messages.
std::string lastLines(const std::string& text)
{
    return text.size() > 6000 ? "..." + text.substr(text.size() - 6000) : text;
}

// Log entries at WARNING or worse that come from the QML engine.
std::string qmlWarnings(const std::string& text)
{
    std::istringstream in(text);
    std::string found;
    for (std::string line; std::getline(in, line);)
        if ((line.find(" - WARNING - ") != std::string::npos || line.find(" - ERROR - ") != std::string::npos) &&
            line.find(".qml") != std::string::npos)
            found += line + "\n";
    return found;
}
} // namespace first_window_test

// Skipped where no virtual X server or X tools are installed, except in CI.
#define HD_REQUIRE_PROGRAM_DISPLAY(ready, reason)                                      \
    if (!(ready))                                                                      \
    {                                                                                  \
        if (::testsupport::testDataRequired())                                         \
            FAIL() << (reason) << " (required in CI)";                                 \
        else                                                                           \
            GTEST_SKIP() << (reason);                                                  \
    }

TEST(Program, FirstWindow)
{
    using namespace first_window_test;
    testsupport::ProgramHarness harness;
    std::string reason;
    const bool display = harness.startDisplay(reason);
    HD_REQUIRE_PROGRAM_DISPLAY(display, reason);
    std::string version;
    const bool tools = harness.runTool({"xdotool", "version"}, version) == 0 &&
                       harness.runTool({"identify", "-version"}, version) == 0;
    HD_REQUIRE_PROGRAM_DISPLAY(tools, "xdotool or ImageMagick is not installed");

    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<testsupport::ChildProcess> program = harness.start({HD_PROGRAM_PATH, "-console"});
    ASSERT_TRUE(program->waitForOutput("ApplicationWrapper::engineInit", 60s)) << lastLines(program->output());
    const auto firstFrame = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                   started);
    RecordProperty("startToFirstFrameMs", int(firstFrame.count()));
    std::printf("start to the first frame: %d ms\n", int(firstFrame.count()));

    const std::string window = harness.waitForWindow("Casabloc", 60s);
    ASSERT_FALSE(window.empty()) << lastLines(program->output());
    // The plan is drawn by the frames after the engine set-up: the picture
    // is taken again until it shows more than the background.
    const std::string shot = harness.home() + "/first.png";
    int colours = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    do
    {
        ASSERT_TRUE(harness.screenshot(window, shot));
        colours = harness.colourCount(shot);
    } while (colours <= 1 && std::chrono::steady_clock::now() < deadline);
    EXPECT_GT(colours, 1) << "the window shows a single colour";

    // A later start with a project named from its own folder ends, and the
    // running program gets the absolute path.
    const std::string elsewhere = harness.home() + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::unique_ptr<testsupport::ChildProcess> later = harness.start({HD_PROGRAM_PATH, "rel/house.cblk"}, elsewhere);
    EXPECT_EQ(later->waitForExit(30s), 0) << lastLines(later->output());
    EXPECT_TRUE(program->waitForOutput(elsewhere + "/rel/house.cblk", 30s)) << lastLines(program->output());
    EXPECT_TRUE(program->running());

    program->signal(SIGTERM);
    EXPECT_EQ(program->waitForExit(10s), 0) << lastLines(program->output());
    EXPECT_EQ(qmlWarnings(program->output()), "");

    // The window's size reached the settings file.
    std::ifstream file(harness.home() + "/Documents/Casabloc/settings.proto", std::ios::binary);
    ASSERT_TRUE(file.good());
    proto::core::Settings settings;
    ASSERT_TRUE(settings.ParseFromIstream(&file));
    EXPECT_EQ(settings.window_width(), 1024);
    EXPECT_EQ(settings.window_height(), 600);
}
