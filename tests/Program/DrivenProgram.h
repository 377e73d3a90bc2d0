#pragma once

// The program in a private home with a display of its own, driven from
// outside as a user drives it: clicks at the layout table's places, its log
// read for what it shows. The fake services the tests script need the Qt
// application that the fixture makes.
#include "ProgramHarness.h"
#include "ServedFake.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <string>

namespace programtest
{
class DrivenProgram : public ::testing::Test
{
protected:
    // A first launch copies the sample house and opens it.
    explicit DrivenProgram(bool firstLaunch = false) : harness(firstLaunch) {}

    void SetUp() override
    {
        std::string reason;
        const bool display = harness.startDisplay(reason);
        HD_REQUIRE_PROGRAM_DISPLAY(display, reason);
        const bool tools = harness.hasDrivingTools(reason);
        HD_REQUIRE_PROGRAM_DISPLAY(tools, reason);
    }

    // Starts the program, in English with the variables of `environment`
    // added, and waits for the log line and its window.
    bool launch(const std::string& ready, std::map<std::string, std::string> environment = {})
    {
        environment.emplace("LANGUAGE", "en");
        program = harness.start({HD_PROGRAM_PATH, "-console"}, "", environment);
        if (!program->waitForOutput(ready, std::chrono::seconds(120)))
            return false;
        window = harness.waitForWindow("Casabloc", std::chrono::seconds(60));
        return !window.empty();
    }
    bool click(int x, int y)
    {
        return harness.runTool({"xdotool", "windowfocus", "--sync", window, "mousemove", "--window", window,
                                std::to_string(x), std::to_string(y), "click", "1"},
                               typed) == 0;
    }
    // The box titled "Error" once it shows its text: its picture, kept at
    // `shot`, holds more than eight colours. A busy program draws the box
    // late, so pictures are taken until it does, for at most two minutes;
    // empty when no box showed.
    std::string shownErrorBox(const std::string& shot)
    {
        std::string box;
        const bool shown = testsupport::waitUntil(
            [&] {
                box = harness.waitForWindow("Error.*", std::chrono::seconds(5));
                return !box.empty() && harness.screenshot(box, shot) && harness.colourCount(shot) > 8;
            },
            std::chrono::minutes(2));
        return shown ? box : std::string();
    }
    // Closes the box titled "Error" with Enter. The box's window may be
    // replaced while it is drawn (its id then goes stale): it is found again
    // until the key reaches it.
    void closeErrorBox(std::string box)
    {
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                if (harness.runTool({"xdotool", "windowfocus", "--sync", box, "key", "Return"}, typed) == 0)
                    return true;
                box = harness.waitForWindow("Error.*", std::chrono::seconds(5));
                return false;
            },
            std::chrono::minutes(1)))
            << typed;
    }
    // SIGTERM ends the run with 0 and without a QML warning.
    void expectCleanEnd()
    {
        program->signal(SIGTERM);
        EXPECT_EQ(program->waitForExit(testsupport::kProgramEnd), 0) << testsupport::lastLines(program->output());
        EXPECT_EQ(testsupport::qmlWarnings(program->output()), "");
    }

    testsupport::ProgramHarness harness;
    const std::string home = harness.home();
    QtForTheFake qt;
    std::unique_ptr<testsupport::ChildProcess> program;
    std::string window;
    // What the last driving tool said.
    std::string typed;
};
} // namespace programtest
