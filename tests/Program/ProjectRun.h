#pragma once

// The program on a project of the test's own (a fixture room zoomed out so
// that it shows whole) or, at a first launch, on the sample house, driven
// from outside as a user drives it; what it did is read back from the
// archive it saves, decoded by protoc.
#include "Core/core.pb.h"
#include "FixtureProject.h"
#include "ProgramHarness.h"
#include "UiLayout.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace programtest
{
class ProjectRun
{
public:
    using Scene = proto::core::SceneManager;

    // The log line of each save of the project's archive.
    static constexpr const char* kSaved = "Project::saveProjectAsCblk";

    // `pictureTag` prefixes the names of the pictures kept for a look by eye.
    explicit ProjectRun(const std::string& pictureTag, bool firstLaunch = false);

    // Starts the display, writes the fixture project (its one room and the
    // objects), starts the program on it and zooms the plan out three wheel
    // steps (50 pixels a metre, the plan's origin at the window's centre).
    // False when a step fails; `problem` then says why when the display or
    // the driving tools are missing.
    bool startOnFixture(const std::string& name, const std::vector<testsupport::FixtureObject>& objects = {});
    // At a first launch: starts the display and the program, which opens
    // the sample house.
    bool startOnSampleHouse();
    // Starts the display and the program on the projects screen, makes a
    // new project of that name there, as a user does, and waits until its
    // plan shows.
    bool startOnNewProject(const std::string& name);
    // Starts the program and waits for its window to show the plan.
    bool launch();
    // What a failed start left to read: the program's last lines, or what
    // the driving tool said.
    std::string startFailure();

    bool xdotool(std::vector<std::string> script);
    bool click(int x, int y);
    bool click(const std::array<int, 2>& at) { return click(at[0], at[1]); }
    bool click(const testsupport::uilayout::Control& control) { return click(control.x, control.y); }
    bool key(const std::string& name);
    // Clicks the control and waits, for at most a minute, until the log
    // tells that the view it passes to ("plan" or "3D") is ready for input.
    bool clickUntilReady(const testsupport::uilayout::Control& control, const std::string& view);
    // Walls from each corner to the next (window pixels), the wall tool
    // picked by its button before each; false, with what went wrong, when
    // one is not drawn.
    bool drawWalls(const std::vector<std::array<int, 2>>& corners, std::string& failure);

    // The archive once it shows what the condition asks: it is saved whole
    // by the frames after each change, so it is read again after each save,
    // for at most a minute.
    Scene savedWhen(const std::function<bool(const Scene&)>& condition);
    // A settled picture of the window, kept under its name in the folder
    // named by HD_KEEP_SCREENSHOTS for a look by eye; empty when none could
    // be taken.
    std::string picture(const std::string& name);
    // Ends the run as a user's session ends: exit status 0, no QML warning.
    void stop();

    testsupport::ProgramHarness harness;
    std::unique_ptr<testsupport::ChildProcess> program;
    std::string window;
    // What the last driving tool said.
    std::string typed;
    // Why the run could not start where the machine lacks what it needs.
    std::string problem;

private:
    bool startDisplay();
    // Starts the program and waits for each of the log lines in turn, then
    // for its window.
    bool startProgram(const std::vector<std::string>& readyLines);
    // Waits until the window has drawn something, then gives it the
    // keyboard.
    bool windowDrawn();
    // Three wheel steps out at the window's centre.
    bool zoomOut();

    std::string mPictureTag;
};
} // namespace programtest
