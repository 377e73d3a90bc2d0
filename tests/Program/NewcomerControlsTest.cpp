// What a newcomer finds on the screen, tried as one would, through the
// visible controls only: a first start that logs no error and no misleading
// line; walking through the sample house with the on-screen arrows or sticks
// the navigation setting chooses; the sun's sliders showing their values as
// they are dragged; a project card's own menu, its rename field holding the
// name, and the projects' order kept across a restart; the catalogue's tiles
// all showing a picture. Every step waits for what the program tells (its
// log, its files, its window's pictures), never for a fixed time.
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
    // Presses the button at the point and, still pressed, moves to `to`;
    // let go by release().
    bool press(int x, int y, int toX, int toY)
    {
        return run({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "mousedown", "1",
                    "mousemove", "--window", window, std::to_string(toX), std::to_string(toY)});
    }
    bool release() { return run({"mouseup", "1"}); }
    // Whether the view comes to differ from `from` by more than the share
    // while the control at the point is held down (its push moving at the
    // pace the machine's frames allow).
    bool viewMovesWhileHeld(const std::string& name, const std::string& from, double share, int x, int y, int toX,
                            int toY)
    {
        if (!press(x, y, toX, toY))
            return false;
        const bool moved = shows(name, [&](const std::string& now) { return viewChange(from, now) > share; });
        return release() && moved;
    }
    // The mouse moved where nothing reacts to it, so that no control shows
    // its hovered look in the pictures compared.
    bool park() { return run({"mousemove", "--window", window, "1000", "590"}); }
    // Whether the settings file comes to hold the text, for at most a minute.
    bool settingsSay(const std::string& text)
    {
        return testsupport::waitUntil([&] { return settingsText().find(text) != std::string::npos; }, 60s);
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

TEST_F(NewcomerControls, WalkingShowsTheChosenControlsThatMoveTheView)
{
    using namespace newcomer_controls_test;
    ASSERT_TRUE(startOnThePlan()) << lastLines(program->output());
    ASSERT_TRUE(clickUntil(ui::kViewSwitch, "View ready: 3D")) << typed << lastLines(program->output());

    // The sun's sliders show their values while they are dragged: the
    // picture is taken with the button still down.
    ASSERT_TRUE(park()) << typed;
    const std::string sun = picture("sun");
    const std::pair<ui::Control, ui::Control> sliders[] = {{ui::kDayTime, ui::kDayTimeValue},
                                                           {ui::kSeason, ui::kSeasonValue}};
    for (const auto& [slider, label] : sliders)
    {
        ASSERT_TRUE(run({"mousemove", "--window", window, std::to_string(slider.x - 80), std::to_string(slider.y),
                         "mousedown", "1", "mousemove", "--window", window, std::to_string(slider.x - 40),
                         std::to_string(slider.y), "mousemove", "--window", window, std::to_string(slider.x + 60),
                         std::to_string(slider.y)}))
            << typed;
        EXPECT_TRUE(shows("dragging", [&](const std::string& dragging) {
            return changedShare(sun, dragging, label.x - 40, label.y - 8, 136, 16) > 0.0;
        })) << label.objectName << " shows no new value while its slider is dragged";
        ASSERT_TRUE(run({"mouseup", "1"})) << typed;
    }

    // The walk: its hint and its arrows.
    ASSERT_TRUE(park()) << typed;
    const std::string orbit = picture("orbit");
    ASSERT_TRUE(clickUntil(ui::kWalk, "Walk controls shown: arrows")) << typed << lastLines(program->output());
    ASSERT_TRUE(park()) << typed;
    EXPECT_TRUE(shows("walking", [&](const std::string& walking) {
        bool arrows = true;
        for (const ui::Control& arrow : {ui::kWalkForward, ui::kWalkTurnLeft, ui::kWalkTurnRight, ui::kWalkBack})
            arrows = arrows && harness.colourCount(walking, arrow.x - 20, arrow.y - 20, 40, 40) > 1;
        return arrows && changedShare(orbit, walking, 360, 124, 300, 32) > 0.2;
    })) << "no hint line or no arrows";
    // Held, the forward arrow moves the walker: the view changes; the view
    // left alone does not.
    const std::string before = picture("before");
    const std::string still = picture("still");
    EXPECT_EQ(viewChange(before, still), 0.0);
    EXPECT_TRUE(viewMovesWhileHeld("forward", before, 0.05, ui::kWalkForward.x, ui::kWalkForward.y,
                                   ui::kWalkForward.x, ui::kWalkForward.y))
        << "the forward arrow did not move the view " << typed;
    ASSERT_TRUE(park()) << typed;
    const std::string forward = picture("forward");
    EXPECT_TRUE(viewMovesWhileHeld("turned", forward, 0.01, ui::kWalkTurnLeft.x, ui::kWalkTurnLeft.y,
                                   ui::kWalkTurnLeft.x, ui::kWalkTurnLeft.y))
        << "the turn arrow did not turn the view " << typed;
    ASSERT_TRUE(park()) << typed;

    // The sticks, once the navigation setting asks for them. The choice is
    // clicked once the panel shows it, and is in the settings file at once.
    const std::string walking = picture("walked");
    ASSERT_TRUE(click(ui::kSettings)) << typed;
    ASSERT_TRUE(park()) << typed;
    ASSERT_TRUE(shows("panel", [&](const std::string& panel) {
        return changedShare(walking, panel, ui::kCameraStick.x - 50, ui::kCameraStick.y - 6, 100, 20) > 0.5;
    })) << "the settings panel does not show";
    ASSERT_TRUE(click(ui::kCameraStick)) << typed;
    ASSERT_TRUE(settingsSay("camera_control: \"Stick\"")) << settingsText();
    ASSERT_TRUE(click(ui::kSettingsClose)) << typed;
    ASSERT_TRUE(park()) << typed;
    EXPECT_TRUE(shows("sticks", [&](const std::string& sticks) {
        return changedShare(walking, sticks, ui::kWalkMoveStick.x - 60, ui::kWalkMoveStick.y - 60, 120, 120) > 0.2 &&
               changedShare(walking, sticks, ui::kWalkLookStick.x - 60, ui::kWalkLookStick.y - 60, 120, 120) > 0.2 &&
               changedShare(walking, sticks, ui::kCameraStick.x - 50, ui::kCameraStick.y - 6, 100, 20) < 0.02;
    })) << "no sticks";
    const std::string sticks = picture("sticks");
    // Each stick's knob follows the push while it is held. (What the push
    // does to the view depends on where the arrows left the walker: on the
    // open ground walking on or turning changes little of the picture.)
    for (const ui::Control& stick : {ui::kWalkMoveStick, ui::kWalkLookStick})
    {
        ASSERT_TRUE(press(stick.x, stick.y, stick.x, stick.y - 40)) << typed;
        EXPECT_TRUE(shows("pushed", [&](const std::string& pushed) {
            return changedShare(sticks, pushed, stick.x - 60, stick.y - 60, 120, 120) > 0.1;
        })) << stick.objectName << "'s knob does not follow the push";
        ASSERT_TRUE(release()) << typed;
    }
    ASSERT_TRUE(park()) << typed;

    // The walk ends with the project: opened again, it shows its 3D view
    // with the tools the walk hides (their panel lets a little of the view
    // through; hidden, the view alone stands there).
    ASSERT_TRUE(clickUntil(ui::kProjects, "Projects screen shown")) << typed;
    ASSERT_TRUE(clickUntil({"", ui::tileCentreX(1), ui::tileCentreY(0), ui::eUiStateProjects}, "View ready: 3D"))
        << typed << lastLines(program->output());
    ASSERT_TRUE(park()) << typed;
    EXPECT_TRUE(shows("reopened", [&](const std::string& reopened) {
        const double share = changedShare(orbit, reopened, 14, 12, 80, 40);
        return share >= 0.0 && share < 0.3;
    })) << "the 3D tools are missing after the walk";
    expectCleanEnd();
}

TEST_F(NewcomerControls, CardMenuRenamesFromTheNameAndTheOrderLastsARestart)
{
    using namespace newcomer_controls_test;
    const fs::path projects = fs::path(harness.home()) / "Documents/Casabloc/projects";
    ASSERT_TRUE(startOnThePlan()) << lastLines(program->output());
    ASSERT_TRUE(clickUntil(ui::kProjects, "Projects screen shown")) << typed;

    // The card's own button opens its menu; Rename's field holds the name:
    // the end of the field takes more text...
    const std::string rename = "Projects screen asks for a name: rename";
    ASSERT_TRUE(click(ui::kCardMenu)) << typed;
    ASSERT_TRUE(clickUntil(ui::kCardMenuRename, rename)) << typed;
    ASSERT_TRUE(run({"key", "End", "type", "--delay", "50", " 2"})) << typed;
    ASSERT_TRUE(run({"key", "Return"})) << typed;
    ASSERT_TRUE(testsupport::waitUntil([&] { return fs::exists(projects / "The Modern Farmhouse 2.cblk"); }, 60s))
        << lastLines(program->output());
    // ...and the name comes selected: typing replaces it.
    ASSERT_TRUE(click(ui::kCardMenu)) << typed;
    ASSERT_TRUE(clickUntil(ui::kCardMenuRename, rename)) << typed;
    ASSERT_TRUE(run({"type", "--delay", "50", "Farm"})) << typed;
    ASSERT_TRUE(run({"key", "Return"})) << typed;
    ASSERT_TRUE(testsupport::waitUntil([&] { return fs::exists(projects / "Farm.cblk"); }, 60s))
        << lastLines(program->output());

    // The order "Name A to Z" picked in the selector's list is in the
    // settings file at once; a fresh start (which reopens the project opened
    // last) shows it in the selector again. The selector's pictures are
    // compared with a small tolerance: the same label is not always drawn
    // to the pixel (a pixel or two of a glyph's edge), another one differs
    // in about a fifth of the pixels.
    const auto selectorChange = [&](const std::string& first, const std::string& second) {
        return changedShare(first, second, ui::kSortSelector.x - 80, ui::kSortSelector.y - 14, 160, 28);
    };
    ASSERT_TRUE(park()) << typed;
    const std::string newest = picture("newest");
    ASSERT_TRUE(click(ui::kSortSelector)) << typed;
    ASSERT_TRUE(click(ui::kSortNameAToZ)) << typed;
    ASSERT_TRUE(settingsSay("projects_sorting: 2")) << settingsText();
    ASSERT_TRUE(park()) << typed;
    const std::string chosen = picture("chosen");
    ASSERT_GT(selectorChange(newest, chosen), 0.1) << "the selector does not show the order chosen";
    ASSERT_TRUE(clickUntil({"", ui::tileCentreX(1), ui::tileCentreY(0), ui::eUiStateProjects}, "View ready: plan"))
        << typed << lastLines(program->output());
    expectCleanEnd();

    ASSERT_TRUE(startOnThePlan()) << lastLines(program->output());
    ASSERT_TRUE(clickUntil(ui::kProjects, "Projects screen shown")) << typed;
    ASSERT_TRUE(park()) << typed;
    EXPECT_TRUE(shows("again", [&](const std::string& again) {
        const double fromChosen = selectorChange(chosen, again);
        return fromChosen >= 0.0 && fromChosen < 0.02 && selectorChange(newest, again) > 0.1;
    })) << "the selector shows another order after the restart";
    EXPECT_NE(settingsText().find("projects_sorting: 2"), std::string::npos);
    expectCleanEnd();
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
