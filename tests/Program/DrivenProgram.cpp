/*
 * Runs the program as a child process and turns a test's steps into mouse and key input, then
 * reads the outcome from its log, its pictures or its saved archive. The start methods other than
 * laterStart go through startProgram, which sets `program`, and awaitWindow, which sets `window`;
 * the input and picture methods work on these two, so a start has to come first. Input goes out
 * through xdotool(), which leaves the tool's words in `typed`. Where an earlier log line could be
 * mistaken for the awaited one, the lines are counted before the input and the wait asks for one
 * more.
 */
#include "DrivenProgram.h"

#include "DecodedScene.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace programtest
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

DrivenProgram::DrivenProgram(bool firstLaunch, std::string pictureTag)
    : harness(firstLaunch), mPictureTag(std::move(pictureTag))
{
}

void DrivenProgram::SetUp()
{
    std::string reason;
    const bool display = harness.startDisplay(reason);
    HD_REQUIRE_PROGRAM_DISPLAY(display, reason);
    const bool tools = harness.hasDrivingTools(reason);
    HD_REQUIRE_PROGRAM_DISPLAY(tools, reason);
    startEachTest();
}

// The command line is `through`, then the program's path, then its arguments. The new process
// starts before the assignment to `program` drops the earlier one, so a test that needs the first
// run to be over calls end() before it starts again.
void DrivenProgram::startProgram(const Start& how)
{
    std::vector<std::string> command = how.through;
    command.push_back(how.path);
    command.insert(command.end(), how.arguments.begin(), how.arguments.end());
    std::map<std::string, std::string> environment = how.environment;
    // emplace leaves an existing key alone, so a LANGUAGE given in `how.environment` wins over
    // "en".
    environment.emplace("LANGUAGE", "en");
    // The id belongs to the earlier run's window; it stays empty until awaitWindow finds the new
    // one.
    window.clear();
    program = harness.start(command, "", environment);
}

bool DrivenProgram::awaitWindow()
{
    window = harness.waitForWindow("Casabloc", testsupport::kAnswerBound);
    return !window.empty();
}

bool DrivenProgram::launchAfter(const std::vector<std::string>& readyLines, const Start& how)
{
    startProgram(how);
    // Each line gets the full bound for itself, and so does the window after them: three lines can
    // take up to four times kAnswerBound before this gives up.
    for (const std::string& line : readyLines)
        if (!program->waitForOutput(line, testsupport::kAnswerBound))
            return false;
    return awaitWindow();
}

bool DrivenProgram::launch(const std::string& ready, const Start& how)
{
    return launchAfter({ready}, how);
}

bool DrivenProgram::launchOnProject()
{
    // The view is ready for input once the window has shown its first frame
    // in it, which the log tells. Waiting there rather than in pictures leaves the CPU to
    // the first frames, which a loaded machine draws slowly; the pictures
    // then only confirm that the window shows them.
    return launchAfter({"Load_project_Complete", "Contextual menu ready", "View ready: "}) && windowDrawn();
}

bool DrivenProgram::startOnFixture(const std::string& name, const std::vector<testsupport::FixtureObject>& objects)
{
    // The project is written first because the program opens it while starting; each step runs
    // only when the one before succeeded.
    return !testsupport::writeFixtureProject(home, name, objects).empty() && launchOnProject() && zoomOut();
}

bool DrivenProgram::startOnNewProject(const std::string& name)
{
    if (!launchAfter({"Contextual menu ready"}))
        return false;
    std::string failure;
    if (!harness.createProject(*program, window, name, failure))
    {
        // startFailure() shows the log once a program exists, so the reason is kept in `typed`,
        // which startOnDrawnRoom puts in front of that log.
        typed = failure;
        return false;
    }
    return windowDrawn();
}

std::unique_ptr<testsupport::ChildProcess> DrivenProgram::laterStart(const std::string& argument,
                                                                     const std::string& folder)
{
    return harness.start({HD_PROGRAM_PATH, argument}, folder);
}

bool DrivenProgram::windowDrawn()
{
    return harness.waitForDrawing(window, home + "/first.png") && xdotool({"windowfocus", "--sync", window});
}

bool DrivenProgram::zoomOut()
{
    // Button 5 is the wheel turned down, and (512, 300) is the middle of the 1024 x 600 window.
    // The pauses keep the three steps apart and let the last one be drawn.
    return xdotool({"mousemove", "--window", window, "512", "300", "click", "5", "sleep", "0.3", "click", "5", "sleep",
                    "0.3", "click", "5", "sleep", "1"});
}

std::string DrivenProgram::startFailure()
{
    return program ? testsupport::lastLines(program->output()) : typed;
}

int DrivenProgram::end()
{
    program->signal(SIGTERM);
    return program->waitForExit(testsupport::kProgramEnd);
}

void DrivenProgram::expectCleanEnd()
{
    // end() comes first so that the warnings are looked for in the log of the whole run, shutdown
    // included.
    EXPECT_EQ(end(), 0) << testsupport::lastLines(program->output());
    EXPECT_EQ(testsupport::qmlWarnings(program->output()), "");
}

bool DrivenProgram::xdotool(std::vector<std::string> script)
{
    script.insert(script.begin(), "xdotool");
    return harness.runTool(script, typed) == 0;
}

bool DrivenProgram::click(int x, int y)
{
    // Unlike clickThenPause, this takes the keyboard focus first, which matters when another
    // window may have held it.
    return xdotool({"windowfocus", "--sync", window, "mousemove", "--window", window, std::to_string(x),
                    std::to_string(y), "click", "1"});
}

bool DrivenProgram::clickThenPause(int x, int y, const std::string& seconds)
{
    return xdotool(
        {"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1", "sleep", seconds});
}

bool DrivenProgram::key(const std::string& name)
{
    return xdotool({"key", name, "sleep", "1"});
}

bool DrivenProgram::dragFrom(const testsupport::uilayout::Control& tile, const std::array<int, 2>& to, bool release)
{
    if (!xdotool({"mousemove", "--window", window, std::to_string(tile.x), std::to_string(tile.y), "mousedown", "1",
                  "sleep", "0.5"}))
        return false;
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step)
    {
        // Multiplying before dividing keeps the integer steps even: from 100 to 500 the pointer
        // passes 150, 200 and so on, and step 8 lands exactly on 500. With step / kSteps worked
        // out first, it would stay at the tile until the last step.
        const int x = tile.x + (to[0] - tile.x) * step / kSteps;
        const int y = tile.y + (to[1] - tile.y) * step / kSteps;
        if (!xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "sleep", "0.4"}))
            return false;
    }
    // With `release` false the button is still held on return, and the caller has to send the
    // mouseup.
    return !release || xdotool({"sleep", "1", "mouseup", "1"});
}

std::string DrivenProgram::exportForVR(const testsupport::uilayout::Control& share)
{
    namespace ui = testsupport::uilayout;
    const std::string kExported = "Popup \"OK\": VR Exported to ";
    // Taken before the click, so that the popup line of an earlier export in the same run does not
    // count as this one's.
    const int exports = program->countInOutput(kExported);
    // A share screen shown earlier in the run would let the click on "VR"
    // land before this one shows.
    const int shown = program->countInOutput("Share screen shown");
    if (!click(share) || !program->waitForOutput("Share screen shown", 60s, shown + 1) ||
        !click(ui::kShareVr.x, ui::kShareVr.y) || !program->waitForOutput(kExported, 120s, exports + 1))
    {
        typed += testsupport::lastLines(program->output());
        return std::string();
    }
    const std::string box = harness.waitForWindow("OK", 60s);
    const std::string output = program->output();
    // The last match is the newest export. The path runs from the end of the prefix to the line's
    // end: "VR Exported to /a/b" followed by a newline gives "/a/b".
    const size_t at = output.rfind(kExported) + kExported.size();
    const std::string path = output.substr(at, output.find('\n', at) - at);
    if (box.empty() || harness.runTool({"xdotool", "windowfocus", "--sync", box, "key", "Return"}, typed) != 0)
        return std::string();
    return path;
}

bool DrivenProgram::clickUntilReady(const testsupport::uilayout::Control& control, const std::string& view)
{
    const std::string ready = "View ready: " + view;
    const int before = program->countInOutput(ready);
    return clickThenPause(control) && program->waitForOutput(ready, testsupport::kAnswerBound, before + 1);
}

std::string DrivenProgram::selectOther(const std::array<int, 2>& at, const std::string& name,
                                       const std::string& shownPanel)
{
    // Without a panel to compare with, no change could be told, so nothing is clicked.
    if (shownPanel.empty() || !clickThenPause(at))
        return std::string();
    std::string shown;
    testsupport::waitUntil(
        [&] {
            // Each round overwrites the picture called `name`, so `shownPanel` must come from a
            // picture of another name; otherwise the panel would be compared with itself and never
            // differ.
            shown = panel(picture(name));
            // The panel is 272 x 220, or 59840 pixels, so about 1200 of them have to change before
            // it counts as another selection.
            return !shown.empty() && harness.differingShare(shownPanel, shown) > 0.02;
        },
        testsupport::kAnswerBound);
    return shown;
}

std::string DrivenProgram::crop(const std::string& path, const std::string& geometry, const std::string& suffix)
{
    // Cuts the four characters of ".png": "/h/a.png" with "-panel.png" becomes "/h/a-panel.png".
    // An empty path stays harmless here, as substr clips the length, and is turned down below.
    const std::string cropped = path.substr(0, path.size() - 4) + suffix;
    return !path.empty() && harness.runTool({"convert", path, "-crop", geometry, "+repage", cropped}, typed) == 0
               ? cropped
               : std::string();
}

const std::vector<std::array<int, 2>> DrivenProgram::kDrawnRoomCorners = {
    {300, 200}, {700, 200}, {700, 500}, {300, 500}, {300, 200}};

bool DrivenProgram::startOnDrawnRoom(const std::string& name, std::string& failure)
{
    if (!startOnNewProject(name))
    {
        failure = typed + "\n" + startFailure();
        return false;
    }
    if (!drawWalls(kDrawnRoomCorners, failure))
    {
        failure += "\n" + startFailure();
        return false;
    }
    if (!program->waitForOutput("Create_new_room_from_free_walls", 30s))
    {
        failure = "no room was made from the walls\n" + startFailure();
        return false;
    }
    return true;
}

bool DrivenProgram::drawWalls(const std::vector<std::array<int, 2>>& corners, std::string& failure)
{
    const testsupport::uilayout::Control& tool = testsupport::uilayout::kWallTool;
    return harness.drawWalls(*program, window, corners,
                             {"mousemove", "--window", window, std::to_string(tool.x), std::to_string(tool.y), "click",
                              "1"},
                             failure);
}

// The condition also sees an empty scene, which decodedScene returns while there is no readable
// archive, and it may be called twice on the same scene, so it should cope with missing parts and
// have no side effects.
DrivenProgram::Scene DrivenProgram::savedWhen(const std::function<bool(const Scene&)>& condition)
{
    Scene scene = testsupport::decodedScene(home);
    const auto deadline = std::chrono::steady_clock::now() + testsupport::kAnswerBound;
    while (!condition(scene) && std::chrono::steady_clock::now() < deadline)
    {
        // The wait is cut to one second because a save logged between the last read and this count
        // would not end it; the archive is read again either way.
        program->waitForOutput(kSaved, 1s, program->countInOutput(kSaved) + 1);
        scene = testsupport::decodedScene(home);
    }
    // A wait that ran out is a failure of its own, told with what the
    // program logged last and a picture of the window then: the row's own
    // check on the scene only says which value was wrong, and a failure seen
    // once under load can then be read afterwards.
    if (!condition(scene))
    {
        picture("saved-wait-ran-out");
        ADD_FAILURE() << "the saved project did not show the awaited change within "
                      << testsupport::kAnswerBound.count()
                      << " s; " << program->countInOutput(kSaved) << " saves logged; the program's last lines:\n"
                      << testsupport::lastLines(program->output());
    }
    return scene;
}

std::string DrivenProgram::picture(const std::string& name)
{
    const std::string path = home + "/" + name + ".png";
    if (!harness.settledScreenshot(window, path))
        return std::string();
    if (const char* keep = std::getenv("HD_KEEP_SCREENSHOTS"))
    {
        std::error_code ignored;
        // The error code overload keeps a missing or unwritable folder from failing the test.
        fs::copy_file(path, fs::path(keep) / (mPictureTag + "-" + name + ".png"), fs::copy_options::overwrite_existing,
                      ignored);
    }
    return path;
}

std::string DrivenProgram::shownErrorBox(const std::string& shot)
{
    std::string box;
    const bool shown = testsupport::waitUntil(
        [&] {
            box = harness.waitForWindow("Error.*", 5s);
            return !box.empty() && harness.screenshot(box, shot) && harness.colourCount(shot) > 8;
        },
        2min);
    // `box` may hold the id of a window that never drew its text, so it is handed back only when
    // the wait succeeded.
    return shown ? box : std::string();
}

void DrivenProgram::closeErrorBox(std::string box)
{
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            if (harness.runTool({"xdotool", "windowfocus", "--sync", box, "key", "Return"}, typed) == 0)
                return true;
            // The key failed, so the id is looked up again and the next round sends Enter to the
            // new one; this is why `box` is taken by value.
            box = harness.waitForWindow("Error.*", 5s);
            return false;
        },
        1min))
        << typed;
}
} // namespace programtest
