#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport
{
// How long a started program, or a later start handing over to it, may take
// to end. An end waits for the frame in flight, and on a loaded machine the
// software renderer may spend a minute compiling its shaders for the first
// one: the bound only tells a hang from a slow end.
constexpr std::chrono::seconds kProgramEnd{120};
// The bound of a wait on what follows an action (a log line, a loaded page):
// only an answer that never comes may fail it, however long a loaded machine
// makes the program take. It stays inside the time the test command gives a
// suite (ctest's --timeout, 2400 s in scripts/test.sh), so that such a failure
// is still reported before the suite is stopped.
constexpr std::chrono::seconds kAnswerBound{600};

// The end of a program's output, for failure messages.
std::string lastLines(const std::string& text);
// Whether the condition came to hold within the timeout. For what the
// program does to files and settings in its own process without a log line
// to wait on: the condition itself is looked at again every 200 ms.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
// The log entries at WARNING or worse that come from the QML engine.
std::string qmlWarnings(const std::string& text);
// The project archives (".cblk") under the home's projects folder.
std::vector<std::string> projectArchives(const std::string& home);
// The settings file of the program run in that home.
std::string settingsFilePath(const std::string& home);
// Writes the settings file of an earlier run (its folder made when
// missing): the first start's values, the window at (0, 0) sized 1024 x 600,
// and the project to reopen (an archive path; when empty, the settings'
// default: the first registered project). A start
// that finds it is no first launch and copies no sample project. False
// when it cannot be written.
bool writeSettingsFile(const std::string& file, const std::string& projectToReopen);

// One child process started by a test, its standard output and error read
// into one text as they come. The destructor kills a child that still runs.
class ChildProcess
{
public:
    // Starts `command` (the program first) in `folder` with `environment`
    // added to (or replacing entries of) the test's own. running() tells
    // whether the start worked.
    ChildProcess(const std::vector<std::string>& command, const std::string& folder,
                 const std::map<std::string, std::string>& environment);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return mPid; }
    bool running();
    // Everything the child wrote so far.
    const std::string& output();
    // Waits until the output holds `fragment` at least `count` times; false
    // when the time runs out or the child ends first.
    bool waitForOutput(const std::string& fragment, std::chrono::milliseconds timeout, int count = 1);
    // Waits for the end; the exit status (128 + signal for a signal), or -1
    // when the child still runs after the timeout.
    int waitForExit(std::chrono::milliseconds timeout);
    // How many times the output holds `fragment`.
    int countInOutput(const std::string& fragment);
    void signal(int number);
    // The call stacks of the child's threads, for a report of a child that
    // hangs (gdb attaches for a moment); a short note when they can't be had.
    std::string threadStacks();

private:
    // Reads what is available, waiting at most `wait` for something.
    void pump(std::chrono::milliseconds wait);

    pid_t mPid = -1;
    int mOutput = -1;
    int mStatus = -1;
    std::string mText;
};

// A private world for running the program: a temporary home with its own
// XDG folders and runtime folder, and (on request) a virtual X server of its
// own, found through -displayfd so that parallel tests never share one.
class ProgramHarness
{
public:
    // The home holds the settings file of an earlier run that names no
    // project (without projects the program starts on the projects screen),
    // unless the test asks for a first launch, which copies the samples.
    explicit ProgramHarness(bool firstLaunch = false);
    ~ProgramHarness();
    ProgramHarness(const ProgramHarness&) = delete;
    ProgramHarness& operator=(const ProgramHarness&) = delete;

    // Starts the X server; false, with the reason, when there is none.
    bool startDisplay(std::string& reason);
    // True when xdotool (drives the window) and ImageMagick (reads its
    // pictures) are installed; else false, with the reason.
    bool hasDrivingTools(std::string& reason);
    const std::string& display() const { return mDisplay; }
    const std::string& home() const { return mHome; }
    // The variables every child gets: HOME, the XDG folders, the display
    // when one runs, Mesa's software renderer, no leak check (the GL
    // driver's and D-Bus's blocks outlive the program's own objects), and a
    // web engine without sandbox (tests may run as root) and without GPU.
    std::map<std::string, std::string> environment() const;

    // Starts a child in `folder` (the home when empty), with `extra` added
    // to (or replacing entries of) the variables of environment().
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& command, const std::string& folder = "",
                                        const std::map<std::string, std::string>& extra = {});
    // Runs a helper to its end within the timeout; its exit status (-1 on
    // timeout) and its output.
    int runTool(const std::vector<std::string>& command, std::string& output,
                std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // The X window id of the first window whose title is exactly `title`,
    // waited for; empty when none appears in time.
    std::string waitForWindow(const std::string& title, std::chrono::milliseconds timeout);
    // Asks the window to close as a window manager does (a WM_DELETE_WINDOW
    // message); false, with the reason, when the display can't be reached.
    bool requestClose(const std::string& window, std::string& failure);
    // Saves the window's picture as a PNG; false when it fails.
    bool screenshot(const std::string& window, const std::string& pngPath);
    // Colours of a picture (ImageMagick's count); -1 when it cannot be read.
    int colourCount(const std::string& pngPath);
    // The same inside the rectangle of the picture.
    int colourCount(const std::string& pngPath, int left, int top, int width, int height);
    // Share of pixels (0 to 1) that differ between two pictures of one size
    // by more than `tolerance` (a share of the colour range, 0 for any
    // difference); -1 on failure.
    double differingShare(const std::string& first, const std::string& second, double tolerance = 0.0);
    // The red, green and blue values (0 to 255) of the picture's pixels at
    // the points (x, y); empty when the picture cannot be read.
    std::vector<std::array<int, 3>> pixels(const std::string& pngPath, const std::vector<std::array<int, 2>>& points);

    // Whether the window shows a wall across the point: a run of at least
    // four dark pixels on the line across the wall's direction (dx, dy)
    // within 14 pixels of it (the ends snap to the grid; a dimension line is
    // one pixel thick). Pictures are taken until it does, for at most a minute.
    bool wallDrawnAt(const std::string& window, int x, int y, int dx, int dy);
    // Takes pictures of the window into the PNG until it shows more than one
    // colour (the first frames have drawn something), for at most
    // kAnswerBound; false when it does not or a picture cannot be taken.
    bool waitForDrawing(const std::string& window, const std::string& pngPath);
    // Takes pictures of the window into the PNG until two in a row are the
    // same (the program has drawn what it was given), for at most 30 s;
    // false when a picture cannot be taken.
    bool settledScreenshot(const std::string& window, const std::string& pngPath);
    // The same for the rectangle of the window (its picture alone in the
    // PNG), where two pictures in a row count as the same when no pixel
    // differs by more than `tolerance` (a share of the colour range). For a
    // panel over a view that moves by itself: the view shows through the
    // panel faintly and never stands still, while what the panel draws
    // differs by far more.
    bool settledScreenshot(const std::string& window, const std::string& pngPath, int left, int top, int width,
                           int height, double tolerance);
    // Draws one wall from each corner to the next in the window's plan,
    // typed as a user does: `selectWallTool` (xdotool's words, for example
    // {"key", "F6"}) picks the wall tool before each wall, which is pressed
    // one lead-in before its first corner and dragged with the button held
    // to the next. A busy program merges the moves it finds waiting: the
    // move onto the corner, which begins the drawing there, is left alone
    // for a second, and the button is released once the picture shows the
    // wall up to its end (it ends where the last frame saw the pointer).
    // Each wall is waited for in the program's log. False, with what went
    // wrong, when a step fails.
    bool drawWalls(ChildProcess& program, const std::string& window, const std::vector<std::array<int, 2>>& corners,
                   const std::vector<std::string>& selectWallTool, std::string& failure);
    // On the projects screen: a new project of that name, as a user makes
    // one (its tile, the name typed, Enter), waited for until it is open.
    // False, with what went wrong, when a step fails.
    bool createProject(ChildProcess& program, const std::string& window, const std::string& name,
                       std::string& failure);

private:
    // Takes pictures with `take` into the PNG until two in a row differ
    // nowhere by more than `tolerance`, for at most 30 s.
    bool settled(const std::function<bool(const std::string&)>& take, const std::string& pngPath, double tolerance);

    std::string mHome;
    std::string mDisplay;
    pid_t mServer = -1;
};
} // namespace testsupport
