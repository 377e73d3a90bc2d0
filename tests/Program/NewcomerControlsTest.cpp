// What a newcomer finds on the screen, tried as one would, through the
// visible controls only: a first start that logs no error and no misleading
// line, and the catalogue's tiles all showing a picture.
#include "DrivenProgram.h"
#include "UiLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace newcomer_controls_test
{
namespace fs = std::filesystem;
namespace ui = testsupport::uilayout;
using namespace std::chrono_literals;
using testsupport::lastLines;

// The log lines at ERROR level.
std::string errorLines(const std::string& output)
{
    std::istringstream lines(output);
    std::string line;
    std::string found;
    while (std::getline(lines, line))
        if (line.find("ERROR") != std::string::npos)
            found += line + "\n";
    return found;
}

int countLines(const std::string& output, const std::string& fragment)
{
    std::istringstream lines(output);
    std::string line;
    int count = 0;
    while (std::getline(lines, line))
        count += line.find(fragment) != std::string::npos ? 1 : 0;
    return count;
}

// The program started on a first launch (the sample house opens), driven
// through its window.
class NewcomerControls : public programtest::DrivenProgram
{
protected:
    NewcomerControls() : DrivenProgram(true) {}

    bool run(std::vector<std::string> script)
    {
        script.insert(script.begin(), {"xdotool", "windowfocus", "--sync", window});
        return harness.runTool(script, typed) == 0;
    }
    // Starts the program and waits until its plan is ready: the project
    // opens first, the plan a while later on a busy machine.
    bool startOnThePlan()
    {
        return launch("Opening project") && program->waitForOutput("View ready: plan", 180s);
    }
    // Clicks, and leaves the program half a second to answer.
    bool click(const ui::Control& control)
    {
        return run({"mousemove", "--window", window, std::to_string(control.x), std::to_string(control.y), "click",
                    "1", "sleep", "0.5"});
    }
    // Clicks and waits for the log line's next occurrence.
    bool clickUntil(const ui::Control& control, const std::string& line)
    {
        const int before = program->countInOutput(line);
        return click(control) && program->waitForOutput(line, 60s, before + 1);
    }
    std::string picture(const std::string& name)
    {
        const std::string path = harness.home() + "/" + name + ".png";
        EXPECT_TRUE(harness.settledScreenshot(window, path)) << name;
        return path;
    }
    // Share of the pixels inside the rectangle that differ between two
    // pictures; -1 when they cannot be read.
    double changedShare(const std::string& first, const std::string& second, int left, int top, int width,
                        int height)
    {
        const std::string geometry =
            std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(left) + "+" + std::to_string(top);
        const std::string a = first + ".part.png";
        const std::string b = second + ".part.png";
        std::string said;
        if (harness.runTool({"convert", first, "-crop", geometry, "+repage", a}, said) != 0 ||
            harness.runTool({"convert", second, "-crop", geometry, "+repage", b}, said) != 0)
            return -1.0;
        return harness.differingShare(a, b);
    }
    // Whether the window comes to show what the condition looks for in its
    // picture: pictures are taken until it does, for at most a minute (the
    // frames may come late after the log line that announced them).
    bool shows(const std::string& name, const std::function<bool(const std::string&)>& condition)
    {
        const std::string path = harness.home() + "/" + name + ".png";
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        do
            if (harness.screenshot(window, path) && condition(path))
                return true;
        while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    // The same over the plan's drawing area, where the view shows the house.
    double viewChange(const std::string& first, const std::string& second)
    {
        return changedShare(first, second, ui::kFreeLeft, ui::kFreeTop, ui::kFreeRight - ui::kFreeLeft,
                            ui::kFreeBottom - ui::kFreeTop);
    }
    // Holds the button down at the point (moving to `to` once pressed) for
    // a while, then lets it go.
    bool hold(int x, int y, int toX, int toY)
    {
        return run({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "mousedown", "1",
                    "sleep", "0.3", "mousemove", "--window", window, std::to_string(toX), std::to_string(toY),
                    "sleep", "2", "mouseup", "1", "sleep", "0.5"});
    }
    std::string settingsText()
    {
        std::string text;
        const std::string decode = std::string("'") + HD_PROTOC + "' --proto_path='" + HD_SCHEMA_ROOT +
                                   "' --decode=proto.core.Settings Core/core.proto < '" +
                                   testsupport::settingsFilePath(harness.home()) + "'";
        EXPECT_EQ(harness.runTool({"sh", "-c", decode}, text), 0) << text;
        return text;
    }
};
} // namespace newcomer_controls_test

using newcomer_controls_test::NewcomerControls;

TEST_F(NewcomerControls, TheFirstStartLogsNoErrorAndNoMisleadingLine)
{
    using namespace newcomer_controls_test;
    ASSERT_TRUE(startOnThePlan()) << lastLines(program->output());
    // The sample house's tile shows its picture: the archive the first
    // start copied holds it.
    const std::vector<std::string> archives = testsupport::projectArchives(harness.home());
    ASSERT_EQ(archives.size(), 1u);
    std::string listing;
    EXPECT_EQ(harness.runTool({"unzip", "-l", archives.front()}, listing), 0) << listing;
    EXPECT_NE(listing.find("project.proto.bmp"), std::string::npos) << listing;
    // A short use: the projects and back, which saves the house.
    ASSERT_TRUE(clickUntil(ui::kProjects, "Projects screen shown")) << typed;
    ASSERT_TRUE(clickUntil({"", ui::tileCentreX(1), ui::tileCentreY(0), ui::eUiStateProjects}, "View ready: plan"))
        << typed << lastLines(program->output());
    expectCleanEnd();

    const std::string output = program->output();
    EXPECT_EQ(errorLines(output), "");
    // The platform line names the system, the resource line the package.
    EXPECT_EQ(output.find("Platform : \"Windows\""), std::string::npos);
    EXPECT_EQ(countLines(output, "Platform : desktop build"), 1) << lastLines(output);
    EXPECT_EQ(output.find("[computeResourcePath] path : /"), std::string::npos);
    // Pictures without their packed variant are told once, not one by one.
    EXPECT_EQ(countLines(output, ".dxtc\""), 0);
    EXPECT_LE(countLines(output, "without a packed variant"), 1);
}

TEST_F(NewcomerControls, EveryCatalogueTileShowsAPicture)
{
    using namespace newcomer_controls_test;
    ASSERT_TRUE(startOnThePlan()) << lastLines(program->output());
    for (const ui::Control& browser : {ui::kCatalogueFurniture, ui::kCatalogueJoineries})
    {
        ASSERT_TRUE(click(browser));
        // The first two category tiles (every catalogue has two), their pictures.
        EXPECT_TRUE(shows("tiles", [&](const std::string& tiles) {
            for (int column = 0; column < 2; ++column)
                if (harness.colourCount(tiles, ui::kCatalogueFirstCategory.x - 38 + column * 92,
                                        ui::kCatalogueFirstCategory.y - 46, 76, 60) <= 1)
                    return false;
            return true;
        })) << browser.objectName << ": a tile's picture is a flat colour";
        ASSERT_TRUE(click(browser));
    }
    expectCleanEnd();
}
