/*
 * Drives the program from outside through xdotool and follows its progress in its log. A start
 * brings up the display, the process and its window, in that order, and stores the process and the
 * window id that the clicks, drawings and pictures then use, so those need a successful start
 * first. The steps are chained so that the first failure skips the rest. What the program did is
 * read back from its saved archive, and stop() checks how the run ended.
 */
#include "ProjectRun.h"

#include "DecodedScene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace programtest
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

ProjectRun::ProjectRun(const std::string& pictureTag, bool firstLaunch)
    : harness(firstLaunch), mPictureTag(pictureTag)
{
}

bool ProjectRun::startDisplay()
{
    std::string reason;
    // Either call may fill `reason`; it reaches `problem` only on failure here, so a later failure
    // of the program leaves `problem` as it was.
    if (harness.startDisplay(reason) && harness.hasDrivingTools(reason))
        return true;
    problem = reason;
    return false;
}

bool ProjectRun::startOnFixture(const std::string& name, const std::vector<testsupport::FixtureObject>& objects)
{
    return startDisplay() && !testsupport::writeFixtureProject(harness.home(), name, objects).empty() && launch() &&
           zoomOut();
}

bool ProjectRun::startOnSampleHouse()
{
    return startDisplay() && launch();
}

bool ProjectRun::startOnNewProject(const std::string& name)
{
    // launch() does not fit here: it waits for a loaded project and a ready view, and no project
    // is open until createProject has made one.
    if (!startDisplay() || !startProgram({"Contextual menu ready"}))
        return false;
    std::string failure;
    if (!harness.createProject(*program, window, name, failure))
    {
        typed = failure;
        return false;
    }
    return windowDrawn();
}

bool ProjectRun::startProgram(const std::vector<std::string>& readyLines)
{
    program = harness.start({HD_PROGRAM_PATH, "-console"}, "", {{"LANGUAGE", "en"}});
    bool up = true;
    // Once one line fails to come, the lines after it are not waited for: with the second of three
    // missing, the third costs no further 120 seconds.
    for (const std::string& line : readyLines)
        up = up && program->waitForOutput(line, 120s);
    window = up ? harness.waitForWindow("Casabloc", 60s) : std::string();
    return !window.empty();
}

bool ProjectRun::windowDrawn()
{
    return harness.waitForDrawing(window, harness.home() + "/first.png") &&
           xdotool({"windowfocus", "--sync", window});
}

bool ProjectRun::launch()
{
    // The view is ready for input once the window has shown its first frame
    // in it, which the log tells. Waiting there rather than in pictures leaves the CPU to
    // the first frames, which a loaded machine draws slowly; the pictures
    // then only confirm that the window shows them.
    return startProgram({"Load_project_Complete", "Contextual menu ready", "View ready: "}) && windowDrawn();
}

bool ProjectRun::zoomOut()
{
    return xdotool({"mousemove", "--window", window, "512", "300", "click", "5", "sleep", "0.3", "click", "5", "sleep",
                    "0.3", "click", "5", "sleep", "1"});
}

std::string ProjectRun::startFailure()
{
    // Before the process exists there is no log to quote, only the tool's text.
    return program ? testsupport::lastLines(program->output()) : typed;
}

bool ProjectRun::xdotool(std::vector<std::string> script)
{
    script.insert(script.begin(), "xdotool");
    return harness.runTool(script, typed) == 0;
}

bool ProjectRun::click(int x, int y)
{
    return xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1", "sleep", "1"});
}

bool ProjectRun::key(const std::string& name)
{
    // The key goes to whichever window has the focus, hence the windowfocus in windowDrawn().
    return xdotool({"key", name, "sleep", "1"});
}

bool ProjectRun::clickUntilReady(const testsupport::uilayout::Control& control, const std::string& view)
{
    const std::string ready = "View ready: " + view;
    // Counted before the click, since the log keeps earlier lines: after one earlier "View ready:
    // plan", only a second one counts.
    const int before = program->countInOutput(ready);
    return click(control) && program->waitForOutput(ready, 60s, before + 1);
}

bool ProjectRun::drawWalls(const std::vector<std::array<int, 2>>& corners, std::string& failure)
{
    const testsupport::uilayout::Control& tool = testsupport::uilayout::kWallTool;
    return harness.drawWalls(*program, window, corners,
                             {"mousemove", "--window", window, std::to_string(tool.x), std::to_string(tool.y), "click",
                              "1"},
                             failure);
}

ProjectRun::Scene ProjectRun::savedWhen(const std::function<bool(const Scene&)>& condition)
{
    Scene scene = testsupport::decodedScene(harness.home());
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!condition(scene) && std::chrono::steady_clock::now() < deadline)
    {
        // Wakes at the next save or after one second, so a save logged between the read and this
        // count is still picked up. At the deadline the last scene read is returned even if the
        // condition fails, so callers must check it.
        program->waitForOutput(kSaved, 1s, program->countInOutput(kSaved) + 1);
        scene = testsupport::decodedScene(harness.home());
    }
    return scene;
}

std::string ProjectRun::picture(const std::string& name)
{
    const std::string path = harness.home() + "/" + name + ".png";
    if (!harness.settledScreenshot(window, path))
        return std::string();
    if (const char* keep = std::getenv("HD_KEEP_SCREENSHOTS"))
    {
        // A failed copy is ignored: the picture in the home is still returned.
        std::error_code ignored;
        fs::copy_file(path, fs::path(keep) / (mPictureTag + "-" + name + ".png"), fs::copy_options::overwrite_existing,
                      ignored);
    }
    return path;
}

void ProjectRun::stop()
{
    // An exit status of 0 needs the program to handle SIGTERM and end by itself, as the signal's
    // default action would kill it.
    program->signal(SIGTERM);
    EXPECT_EQ(program->waitForExit(testsupport::kProgramEnd), 0) << testsupport::lastLines(program->output());
    EXPECT_EQ(testsupport::qmlWarnings(program->output()), "");
}
} // namespace programtest
