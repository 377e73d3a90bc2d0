#pragma once

// The program in a private home with a display of its own, driven from
// outside as a user drives it: clicks at the layout table's places, its log
// read for what it shows, the archive it saves decoded by protoc. Every
// program test starts the program here: on the fixture project (a room
// zoomed out so that it shows whole), on the sample house of a first launch,
// on a new project, or on whatever the test put into the home before; with
// arguments and variables of its own, and again in the same home. The fake
// services the tests script need the Qt application that the fixture makes.
#include "Core/core.pb.h"
#include "FixtureProject.h"
#include "ProgramHarness.h"
#include "ServedFake.h"
#include "TestData.h"
#include "UiLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace programtest
{
// How the program is started: by default as a user starts it from a
// terminal, in English whatever the machine's language.
struct Start
{
    // What follows the program on its command line.
    std::vector<std::string> arguments{"-console"};
    // Variables added to the harness's (LANGUAGE is "en" unless given).
    std::map<std::string, std::string> environment;
    // A command the program is run through (one that changes the user or
    // the variables), put before the program.
    std::vector<std::string> through;
    // The program itself.
    std::string path = HD_PROGRAM_PATH;
};

class DrivenProgram : public ::testing::Test
{
public:
    using Scene = proto::core::SceneManager;

    // The log line of each save of the project's archive.
    static constexpr const char* kSaved = "Project::saveProjectAsCblk";

protected:
    // A first launch copies the sample house and opens it. `pictureTag`
    // prefixes the names of the pictures kept for a look by eye.
    explicit DrivenProgram(bool firstLaunch = false, std::string pictureTag = "program");

    // Starts the display, then startEachTest(): the test is skipped (failed
    // in CI) where the display or the driving tools are missing.
    void SetUp() override;
    // What every test of a suite does first, once the display runs: for a
    // suite whose tests all start alike, the home prepared and the program
    // started. Nothing by default: each test starts the program itself.
    virtual void startEachTest() {}

    // Starts the program as `how` says, in place of an earlier run, and
    // waits for nothing.
    void startProgram(const Start& how = {});
    // Waits for the program's window; false when none shows within
    // testsupport::kAnswerBound.
    bool awaitWindow();
    // Starts the program and waits for the log line, then for its window.
    bool launch(const std::string& ready, const Start& how = {});
    // Starts the program and waits for its window to show the project it
    // opens, the view ready for input.
    bool launchOnProject();
    // Writes the fixture project (its one room and the objects), starts the
    // program on it and zooms the plan out three wheel steps (50 pixels a
    // metre, the plan's origin at the window's centre).
    bool startOnFixture(const std::string& name, const std::vector<testsupport::FixtureObject>& objects = {});
    // Starts the program on the projects screen, makes a new project of
    // that name there, as a user does, and waits until its plan shows.
    bool startOnNewProject(const std::string& name);
    // The room a user draws on a new project: the corners of its four walls
    // in the plan (window pixels), the first repeated to close the ring.
    static const std::vector<std::array<int, 2>> kDrawnRoomCorners;
    // A new project of that name (startOnNewProject) with the walls of
    // kDrawnRoomCorners drawn, once the room is made from them; false, with
    // what went wrong in `failure`, when a step fails.
    bool startOnDrawnRoom(const std::string& name, std::string& failure);
    // A later start with the one argument, in `folder` (the home when
    // empty), which hands it over to the running program.
    std::unique_ptr<testsupport::ChildProcess> laterStart(const std::string& argument, const std::string& folder = "");
    // What a failed step left to read: the program's last lines, or what
    // the driving tool said before there was a program.
    std::string startFailure();

    // SIGTERM, then the exit status (-1 when the program still runs after
    // the end's bound).
    int end();
    // SIGTERM ends the run with 0 and without a QML warning, as a user's
    // session ends.
    void expectCleanEnd();

    bool xdotool(std::vector<std::string> script);
    // Gives the window the keyboard and clicks at the point.
    bool click(int x, int y);
    bool click(const testsupport::uilayout::Control& control) { return click(control.x, control.y); }
    // Clicks at the point and leaves the program `seconds` to answer.
    bool clickThenPause(int x, int y, const std::string& seconds = "1");
    bool clickThenPause(const std::array<int, 2>& at) { return clickThenPause(at[0], at[1]); }
    bool clickThenPause(const testsupport::uilayout::Control& control, const std::string& seconds = "1")
    {
        return clickThenPause(control.x, control.y, seconds);
    }
    bool key(const std::string& name);
    // Presses the button on the tile and moves the pointer to the point in
    // eight steps, a frame's time apart, with the button held; `release`
    // ends the drag there (else the button stays down).
    bool dragFrom(const testsupport::uilayout::Control& tile, const std::array<int, 2>& to, bool release = true);
    // Share > VR scene, as a user asks for it from the view whose share
    // button is given: the path of the description the popup names, once
    // the popup is closed; empty, with what went wrong in `typed`, when none
    // came.
    std::string exportForVR(const testsupport::uilayout::Control& share = testsupport::uilayout::kShare);
    // Clicks the control and waits, for at most testsupport::kAnswerBound,
    // until the log tells that the view it passes to ("plan" or "3D") is
    // ready for input.
    bool clickUntilReady(const testsupport::uilayout::Control& control, const std::string& view);
    // Clicks a part of the plan whose selection has other entries than the
    // panel given, and waits, for at most testsupport::kAnswerBound, until
    // the window shows them; returns the panel then shown (the last one seen
    // when it never changes). A busy program can leave the window as it was
    // for longer than a settled picture waits, and take a click on the panel
    // made meanwhile for one on what was there.
    std::string selectOther(const std::array<int, 2>& at, const std::string& name, const std::string& shownPanel);
    // The selection panel's part of a picture, as a picture of its own.
    std::string panel(const std::string& path) { return crop(path, "272x220+8+100", "-panel.png"); }
    // The part of the picture given as ImageMagick's geometry, saved beside
    // it with the suffix; empty when it cannot be made.
    std::string crop(const std::string& path, const std::string& geometry, const std::string& suffix);
    // Walls from each corner to the next (window pixels), the wall tool
    // picked by its button before each; false, with what went wrong, when
    // one is not drawn.
    bool drawWalls(const std::vector<std::array<int, 2>>& corners, std::string& failure);

    // The archive once it shows what the condition asks: it is saved whole
    // by the frames after each change, so it is read again after each save,
    // for at most testsupport::kAnswerBound. A wait that runs out adds a
    // failure with the program's last log lines.
    Scene savedWhen(const std::function<bool(const Scene&)>& condition);
    // A settled picture of the window, kept under its name in the folder
    // named by HD_KEEP_SCREENSHOTS for a look by eye; empty when none could
    // be taken.
    std::string picture(const std::string& name);

    // The box titled "Error" once it shows its text: its picture, kept at
    // `shot`, holds more than eight colours. A busy program draws the box
    // late, so pictures are taken until it does, for at most two minutes;
    // empty when no box showed.
    std::string shownErrorBox(const std::string& shot);
    // Closes the box titled "Error" with Enter. The box's window may be
    // replaced while it is drawn (its id then goes stale): it is found again
    // until the key reaches it.
    void closeErrorBox(std::string box);

    testsupport::ProgramHarness harness;
    const std::string home = harness.home();
    QtForTheFake qt;
    std::unique_ptr<testsupport::ChildProcess> program;
    std::string window;
    // What the last driving tool said.
    std::string typed;

private:
    // Starts the program and waits for each of the log lines in turn, then
    // for its window.
    bool launchAfter(const std::vector<std::string>& readyLines, const Start& how = {});
    // Waits until the window has drawn something, then gives it the
    // keyboard.
    bool windowDrawn();
    // Three wheel steps out at the window's centre.
    bool zoomOut();

    std::string mPictureTag;
};
} // namespace programtest
