/*
 * Runs a program on a virtual X display with a temporary home folder and drives it from outside
 * through xdotool, ImageMagick and raw X messages. ChildProcess starts a command, gathers its
 * stdout and stderr from one pipe and reaps it; the harness uses it for the program and for the
 * tools alike. startDisplay has to succeed before the window methods are used, because
 * environment() passes the display on only once its number is known. Waits poll against
 * steady-clock deadlines, with log text, exit statuses and screenshots telling whether a step has
 * taken effect.
 */
#include "ProgramHarness.h"

#include "Core/core.pb.h"
#include "UiLayout.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace testsupport
{
namespace
{
using Clock = std::chrono::steady_clock;

// Folds a waitpid status into one number as shells do: exit code 3 stays 3, death by SIGKILL (9)
// becomes 137. Both are zero or more, which is why running() can read mStatus >= 0 as "already
// reaped".
int statusOf(int raw)
{
    if (WIFEXITED(raw))
        return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw))
        return 128 + WTERMSIG(raw);
    return -1;
}

// Merged through a map, so that a name in extra replaces the inherited value instead of standing
// in the list twice.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& extra)
{
    std::map<std::string, std::string> all;
    for (char** entry = environ; entry && *entry; ++entry)
    {
        const char* equal = std::strchr(*entry, '=');
        if (equal)
            all[std::string(*entry, size_t(equal - *entry))] = equal + 1;
    }
    for (const auto& [name, value] : extra)
        all[name] = value;
    std::vector<std::string> lines;
    for (const auto& [name, value] : all)
        lines.push_back(name + "=" + value);
    return lines;
}

// The result points into the strings of texts, which must therefore outlive it and stay unchanged
// while it is used. The closing null is the end mark that exec expects.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Two empty files do not count as the same, nor does a file that cannot be opened.
bool sameFileContent(const std::string& first, const std::string& second)
{
    std::ifstream a(first, std::ios::binary);
    std::ifstream b(second, std::ios::binary);
    if (!a || !b)
        return false;
    const std::string one((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
    const std::string other((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
    return !one.empty() && one == other;
}

// Clamped at zero because poll takes a negative timeout as "wait forever".
int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}
} // namespace

// Arguments and environment are laid out before the fork, so that the child only has to redirect
// its output, change folder and execute.
ChildProcess::ChildProcess(const std::vector<std::string>& command, const std::string& folder,
                           const std::map<std::string, std::string>& environment)
{
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the executed program. dup2 clears the flag on its
    // copies, so only descriptors 1 and 2 stay connected to the pipe.
    if (command.empty() || ::pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> arguments = command;
    std::vector<std::string> variables = mergedEnvironment(environment);
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(variables);
    mPid = ::fork();
    if (mPid == 0)
    {
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        // A folder that cannot be entered gives exit code 126, a command that cannot be executed
        // 127; the parent sees them as ordinary statuses. _exit leaves out the exit handlers and
        // stream buffers copied from the parent.
        if (!folder.empty() && ::chdir(folder.c_str()) != 0)
            ::_exit(126);
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (mPid < 0)
    {
        ::close(pipeFds[0]);
        return;
    }
    // Made non-blocking so that pump can read until nothing is left without hanging. The parent's
    // copy of the write end is closed by now; held open, it would keep the end of the output from
    // ever showing.
    mOutput = pipeFds[0];
    ::fcntl(mOutput, F_SETFL, O_NONBLOCK);
}

// running() reaps a child that has ended by itself, so the kill only meets one that is still
// unreaped and whose pid cannot have been reused. SIGKILL cannot be caught, so the blocking
// waitpid comes to an end.
ChildProcess::~ChildProcess()
{
    if (running())
    {
        ::kill(mPid, SIGKILL);
        int raw = 0;
        ::waitpid(mPid, &raw, 0);
    }
    if (mOutput >= 0)
        ::close(mOutput);
}

// Asks without blocking and, when the child has ended, reaps it and keeps its status. Later calls
// then answer from mStatus: the pid is free for reuse once reaped, so it must not be asked for
// again.
bool ChildProcess::running()
{
    if (mPid <= 0 || mStatus >= 0)
        return false;
    int raw = 0;
    if (::waitpid(mPid, &raw, WNOHANG) == mPid)
    {
        mStatus = statusOf(raw);
        return false;
    }
    return true;
}

// Waits up to the given time for output, then moves everything available into mText. It returns
// early when something arrives, so callers that need a full wait loop against a deadline of their
// own.
void ChildProcess::pump(std::chrono::milliseconds wait)
{
    if (mOutput < 0)
    {
        // Nothing more to read: only the end of the process is awaited.
        ::poll(nullptr, 0, int(wait.count()));
        return;
    }
    pollfd entry{mOutput, POLLIN, 0};
    if (::poll(&entry, 1, int(wait.count())) <= 0)
        return;
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = ::read(mOutput, buffer, sizeof buffer);
        if (got > 0)
        {
            mText.append(buffer, size_t(got));
            continue;
        }
        // Zero bytes mean that no process holds the write end any more. An empty pipe that is
        // still open gives -1 instead and keeps its descriptor for the next call.
        if (got == 0)
        {
            ::close(mOutput);
            mOutput = -1;
        }
        return;
    }
}

// Collects what is waiting in the pipe first. The returned reference is to the growing text
// itself, so it also shows what later calls add.
const std::string& ChildProcess::output()
{
    pump(std::chrono::milliseconds(0));
    return mText;
}

// Counts without overlap: "aa" occurs twice in "aaaa". The fragment must not be empty, or the
// search position would never advance.
int ChildProcess::countInOutput(const std::string& fragment)
{
    const std::string& text = output();
    int count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + fragment.size()))
        ++count;
    return count;
}

// The count covers the output since the program started, not since this call. To wait for one more
// occurrence, callers take countInOutput before the action and ask for that number plus one.
bool ChildProcess::waitForOutput(const std::string& fragment, std::chrono::milliseconds timeout, int count)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;)
    {
        if (countInOutput(fragment) >= count)
            return true;
        if (!running())
        {
            // The child may have written between the last read and its end, so one more read
            // decides.
            pump(std::chrono::milliseconds(0));
            return countInOutput(fragment) >= count;
        }
        if (Clock::now() >= deadline)
            return false;
        // Turns of at most 100 ms let the loop notice the child's end even when the pipe stays
        // silent.
        pump(std::chrono::milliseconds(std::min(100, msLeft(deadline))));
    }
}

// Gives the status, or -1 when time runs out, which leaves the child running. Pumping while
// waiting is needed: a child that fills the pipe would block in its write and never end.
int ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    while (running())
    {
        if (Clock::now() >= deadline)
            return -1;
        pump(std::chrono::milliseconds(std::min(50, msLeft(deadline))));
    }
    // Reads to the end of the pipe, so that the text is complete when the status is returned.
    while (mOutput >= 0)
        pump(std::chrono::milliseconds(100));
    return mStatus;
}

// Asking running() first keeps the signal from a pid that was reaped and may belong to another
// process by now.
void ChildProcess::signal(int number)
{
    if (running())
        ::kill(mPid, number);
}

// Attaches gdb to the live process and returns up to 16 frames of each thread. Where gdb is not
// installed the child ends with 127 and prints nothing, which leads to the second placeholder
// text.
std::string ChildProcess::threadStacks()
{
    if (!running())
        return "\n(no stacks: the program has ended)\n";
    ChildProcess debugger({"gdb", "-nx", "-batch", "-p", std::to_string(mPid), "-ex", "thread apply all bt 16"}, "/",
                          {});
    // A debugger that hangs is stopped, and what it printed until then is still returned.
    if (debugger.waitForExit(std::chrono::seconds(120)) < 0)
        debugger.signal(SIGKILL);
    const std::string& stacks = debugger.output();
    return stacks.empty() ? "\n(no stacks: gdb did not run)\n" : "\nThreads of the program:\n" + stacks;
}

std::string settingsFilePath(const std::string& home)
{
    return home + "/Documents/Casabloc/settings.proto";
}

// The window size comes from uilayout, as does the tile position that createProject clicks. An
// empty projectToReopen leaves that field unset. A folder that could not be made shows as a stream
// that did not open.
bool writeSettingsFile(const std::string& file, const std::string& projectToReopen)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
    proto::core::Settings settings;
    settings.set_camera_control("Arrow");
    settings.set_skin("AlderThemeMilli");
    settings.set_room_name_displayed(false);
    settings.set_wall_cotations_displayed(true);
    settings.set_snap(true);
    settings.set_window_x(0);
    settings.set_window_y(0);
    settings.set_window_width(uilayout::kWindowWidth);
    settings.set_window_height(uilayout::kWindowHeight);
    if (!projectToReopen.empty())
        settings.set_project_path_to_load_at_start(projectToReopen);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    return out && settings.SerializeToOstream(&out) && out.flush();
}

// Lays out the folders that environment() points the program to, the runtime folder open to its
// owner only, as the XDG rules ask. With firstLaunch no settings file is written, so the program
// meets an unused home.
ProgramHarness::ProgramHarness(bool firstLaunch)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "hdprogram_XXXXXX").string();
    mHome = ::mkdtemp(pattern.data());
    for (const char* folder : {"/.config", "/.local/share", "/.local/state", "/.cache", "/Documents"})
        std::filesystem::create_directories(mHome + folder);
    ::mkdir((mHome + "/runtime").c_str(), 0700);
    ::mkdir((mHome + "/tmp").c_str(), 0700);
    if (!firstLaunch)
        writeSettingsFile(settingsFilePath(mHome), std::string());
}

// Processes handed out by start() are not tracked here; they should be gone before, since they
// lose their display and their home folder now.
ProgramHarness::~ProgramHarness()
{
    if (mServer > 0)
    {
        ::kill(mServer, SIGTERM);
        int raw = 0;
        ::waitpid(mServer, &raw, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(mHome, ignored);
}

// Runs each tool instead of searching for it: a missing one ends with 127, which is not 0.
bool ProgramHarness::hasDrivingTools(std::string& reason)
{
    std::string version;
    if (runTool({"xdotool", "version"}, version) == 0 && runTool({"identify", "-version"}, version) == 0)
        return true;
    reason = "xdotool or ImageMagick is not installed";
    return false;
}

// Xvfb chooses a free display number itself and writes it to the -displayfd descriptor once it is
// ready to accept clients. Parallel tests thus get different displays, and no guessed delay is
// needed.
bool ProgramHarness::startDisplay(std::string& reason)
{
    int pipeFds[2];
    // A plain pipe without close-on-exec, unlike ChildProcess's: the write end must survive the
    // exec, because the server is given its number as an argument.
    if (::pipe(pipeFds) != 0)
    {
        reason = "no pipe for the X server";
        return false;
    }
    mServer = ::fork();
    if (mServer == 0)
    {
        ::close(pipeFds[0]);
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        const std::string fd = std::to_string(pipeFds[1]);
        // -noreset: a server that resets when its last client leaves drops
        // a client that connects during the reset.
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "1280x1024x24", "-nolisten",
                 "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string number;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    // The number may arrive in pieces; the newline marks it as complete. A server that ends early
    // closes the pipe, and the read of zero bytes leaves the loop before the deadline.
    while (number.find('\n') == std::string::npos && msLeft(deadline) > 0)
    {
        pollfd entry{pipeFds[0], POLLIN, 0};
        if (::poll(&entry, 1, msLeft(deadline)) <= 0)
            break;
        char buffer[32];
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, size_t(got));
    }
    ::close(pipeFds[0]);
    // Reached for a failed fork, a missing Xvfb and a timeout alike. Setting mServer back to -1
    // keeps the destructor from signalling a process that was already reaped.
    if (number.find('\n') == std::string::npos)
    {
        reason = "no virtual X server (Xvfb) could be started";
        if (mServer > 0)
        {
            ::kill(mServer, SIGKILL);
            int raw = 0;
            ::waitpid(mServer, &raw, 0);
        }
        mServer = -1;
        return false;
    }
    // "12\n" becomes ":12".
    mDisplay = ":" + number.substr(0, number.find('\n'));
    return true;
}

std::map<std::string, std::string> ProgramHarness::environment() const
{
    std::map<std::string, std::string> variables = {
        {"HOME", mHome},
        {"XDG_CONFIG_HOME", mHome + "/.config"},
        {"XDG_DATA_HOME", mHome + "/.local/share"},
        {"XDG_STATE_HOME", mHome + "/.local/state"},
        {"XDG_CACHE_HOME", mHome + "/.cache"},
        {"XDG_RUNTIME_DIR", mHome + "/runtime"},
        // The program's scratch files (exports, uploads) have fixed names
        // under the temporary folder: programs of parallel tests keep theirs
        // apart.
        {"TMPDIR", mHome + "/tmp"},
        {"LIBGL_ALWAYS_SOFTWARE", "1"},
        {"MESA_SHADER_CACHE_DISABLE", "true"},
        // The software renderer compiles each shader without its
        // optimisation passes: compiling the shaders at each start was about
        // a tenth of a program test's time, more than the slower drawing of
        // the few frames a test takes costs.
        {"GALLIVM_PERF", "nopt"},
        {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0"},
        // The gallery's web engine: its sandbox does not start for root,
        // and the virtual display has no GPU.
        {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
        {"QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu"},
    };
    // Until startDisplay has succeeded, both variables stay as inherited from the test's own
    // environment.
    if (!mDisplay.empty())
    {
        variables["DISPLAY"] = mDisplay;
        variables["QT_QPA_PLATFORM"] = "xcb";
    }
    return variables;
}

// Values in extra win over the harness's own, which in turn win over the inherited ones. An empty
// folder means the temporary home.
std::unique_ptr<ChildProcess> ProgramHarness::start(const std::vector<std::string>& command, const std::string& folder,
                                                    const std::map<std::string, std::string>& extra)
{
    std::map<std::string, std::string> variables = environment();
    for (const auto& [name, value] : extra)
        variables[name] = value;
    return std::make_unique<ChildProcess>(command, folder.empty() ? mHome : folder, variables);
}

// Runs a command to its end and returns its status, or -1 after a timeout, when the destructor of
// tool kills it. The output holds stderr as well, so callers can use it as the text of a failure.
int ProgramHarness::runTool(const std::vector<std::string>& command, std::string& output,
                            std::chrono::milliseconds timeout)
{
    ChildProcess tool(command, mHome, environment());
    const int status = tool.waitForExit(timeout);
    output = tool.output();
    return status;
}

// The title goes into an anchored regular expression: it must match as a whole, and characters
// special to such expressions keep their special meaning. Of several matches the first id is
// returned; an empty string means none appeared in time.
std::string ProgramHarness::waitForWindow(const std::string& title, std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    do
    {
        std::string found;
        if (runTool({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, found) == 0 &&
            !found.empty())
            return found.substr(0, found.find('\n'));
        // The search has no waiting of its own that ends: ask again shortly.
        ::poll(nullptr, 0, std::min(200, msLeft(deadline)));
    } while (msLeft(deadline) > 0);
    return std::string();
}

// Sends the message a window manager sends when its close button is pressed, so the program goes
// through its own closing steps. True means that the X server accepted the event, not that the
// program has ended. The window must be a decimal id as waitForWindow returns it; std::stoul
// throws on anything that is not a number.
bool ProgramHarness::requestClose(const std::string& window, std::string& failure)
{
    xcb_connection_t* connection = xcb_connect(mDisplay.c_str(), nullptr);
    if (xcb_connection_has_error(connection) != 0)
    {
        // Even a failed xcb_connect returns an object, which has to be released.
        xcb_disconnect(connection);
        failure = "no connection to the display " + mDisplay;
        return false;
    }
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(std::stoul(window));
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    const xcb_void_cookie_t sent = xcb_send_event_checked(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                                                          reinterpret_cast<const char*>(&event));
    // Waits for the server's verdict, so the request has been handled before the connection
    // closes. A window that no longer exists shows up here as an error.
    xcb_generic_error_t* error = xcb_request_check(connection, sent);
    const bool delivered = error == nullptr;
    if (error)
        failure = "the close request was refused: X error " + std::to_string(int(error->error_code));
    std::free(error);
    xcb_disconnect(connection);
    return delivered;
}

bool ProgramHarness::screenshot(const std::string& window, const std::string& pngPath)
{
    std::string output;
    return runTool({"import", "-window", window, pngPath}, output) == 0 && std::filesystem::exists(pngPath);
}

// The number of different colours, or -1 when the picture cannot be read. A surface painted in one
// colour gives 1.
int ProgramHarness::colourCount(const std::string& pngPath)
{
    std::string output;
    if (runTool({"identify", "-format", "%k", pngPath}, output) != 0)
        return -1;
    return std::atoi(output.c_str());
}

int ProgramHarness::colourCount(const std::string& pngPath, int left, int top, int width, int height)
{
    std::string output;
    // ImageMagick's geometry form: 40 wide, 20 high at left 5, top 7 gives "40x20+5+7".
    const std::string region =
        std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(left) + "+" + std::to_string(top);
    if (runTool({"convert", pngPath, "-crop", region, "+repage", "-format", "%k", "info:"}, output) != 0)
        return -1;
    return std::atoi(output.c_str());
}

// The share of pixels that differ by more than the tolerance, itself a fraction: 0.02 is passed as
// 2%. With 300 differing pixels in a picture of 200 x 100 the result is 0.015. Failures give -1.0,
// which settled() cannot mistake for equality. compare prints its count on stderr, which runTool
// collects too.
double ProgramHarness::differingShare(const std::string& first, const std::string& second, double tolerance)
{
    std::string size;
    std::string differing;
    if (runTool({"identify", "-format", "%w %h", first}, size) != 0)
        return -1.0;
    // compare ends with 1 when the pictures differ, 2 on an error.
    if (runTool({"compare", "-metric", "AE", "-fuzz", std::to_string(tolerance * 100.0) + "%", first, second, "null:"},
                differing) > 1)
        return -1.0;
    std::istringstream in(size);
    double width = 0.0;
    double height = 0.0;
    in >> width >> height;
    if (width <= 0.0 || height <= 0.0)
        return -1.0;
    return std::atof(differing.c_str()) / (width * height);
}

// Puts all points into one format string, so that a single convert run answers for them. Channels
// are scaled from 0..1 to 0..255. The colours come in the order of the points, or the list is
// empty when not every point got its three numbers.
std::vector<std::array<int, 3>> ProgramHarness::pixels(const std::string& pngPath,
                                                       const std::vector<std::array<int, 2>>& points)
{
    // Numbers rather than ImageMagick's colour names ("white"), one point a line.
    std::string format;
    for (const std::array<int, 2>& point : points)
    {
        const std::string at = "p{" + std::to_string(point[0]) + "," + std::to_string(point[1]) + "}";
        format += "%[fx:round(255*" + at + ".r)] %[fx:round(255*" + at + ".g)] %[fx:round(255*" + at + ".b)]\n";
    }
    std::string output;
    if (runTool({"convert", pngPath, "-format", format, "info:"}, output) != 0)
        return {};
    std::vector<std::array<int, 3>> colours;
    std::istringstream in(output);
    std::array<int, 3> colour{};
    while (in >> colour[0] >> colour[1] >> colour[2])
        colours.push_back(colour);
    if (colours.size() != points.size())
        return {};
    return colours;
}
// Searches at any depth; a missing folder gives an empty list. The order is that of the directory
// iteration, which is unspecified.
std::vector<std::string> projectArchives(const std::string& home)
{
    std::vector<std::string> found;
    const std::filesystem::path folder = std::filesystem::path(home) / "Documents/Casabloc/projects";
    if (std::filesystem::is_directory(folder))
        for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.path().extension() == ".cblk")
                found.push_back(entry.path().string());
    return found;
}

// Cuts by bytes: a longer text keeps its last 6000 behind "...", so the first line shown may be
// incomplete.
std::string lastLines(const std::string& text)
{
    return text.size() > 6000 ? "..." + text.substr(text.size() - 6000) : text;
}

// The condition is tested before the clock, so it is asked at least once even with a zero timeout,
// and one that comes true during the last sleep still counts.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

// Keeps the lines that carry a warning or error mark and also name a .qml file; an empty result
// means there were none.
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

bool ProgramHarness::settledScreenshot(const std::string& window, const std::string& pngPath)
{
    return settled([&](const std::string& path) { return screenshot(window, path); }, pngPath, 0.0);
}

// Comparing only the region lets the picture settle while something elsewhere in the window keeps
// changing. The file then holds just that region.
bool ProgramHarness::settledScreenshot(const std::string& window, const std::string& pngPath, int left, int top,
                                       int width, int height, double tolerance)
{
    const std::string region =
        std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(left) + "+" + std::to_string(top);
    return settled(
        [&](const std::string& path) {
            std::string output;
            return runTool({"import", "-window", window, "-crop", region, "+repage", path}, output) == 0 &&
                   std::filesystem::exists(path);
        },
        pngPath, tolerance);
}

// Takes pictures until two in a row are alike. A picture still changing after 30 seconds is
// accepted as it is, so false only means that one could not be taken. The final picture is at
// pngPath, its predecessor stays beside it.
bool ProgramHarness::settled(const std::function<bool(const std::string&)>& take, const std::string& pngPath,
                             double tolerance)
{
    const std::string previous = pngPath + ".previous.png";
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    bool same = false;
    if (!take(previous))
        return false;
    do
    {
        if (!take(pngPath))
            return false;
        // ImageMagick writes the same pixels to the same bytes: only
        // pictures that differ in their files need its pixel count.
        same = sameFileContent(previous, pngPath) || differingShare(previous, pngPath, tolerance) == 0.0;
        std::error_code error;
        // The newest picture becomes the one the next turn compares with.
        std::filesystem::copy_file(pngPath, previous, std::filesystem::copy_options::overwrite_existing, error);
    } while (!same && Clock::now() < deadline);
    return true;
}

// One single colour counts as not yet drawn. A count that fails (-1) is tried again in the same
// way, whereas a failed screenshot ends the wait.
bool ProgramHarness::waitForDrawing(const std::string& window, const std::string& pngPath)
{
    const auto deadline = Clock::now() + kAnswerBound;
    for (;;)
    {
        if (!screenshot(window, pngPath))
            return false;
        if (colourCount(pngPath) > 1)
            return true;
        if (Clock::now() >= deadline)
            return false;
    }
}

// Looks for the wall on a line of 29 pixels across it through (x, y). (dx, dy) is the step along
// the wall, and swapping the two gives the step across: for (1, 0) the points run from (x, y - 14)
// to (x, y + 14).
bool ProgramHarness::wallDrawnAt(const std::string& window, int x, int y, int dx, int dy)
{
    const std::string shot = mHome + "/drawing.png";
    std::vector<std::array<int, 2>> across;
    for (int offset = -14; offset <= 14; ++offset)
        across.push_back({x + offset * dy, y + offset * dx});
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    do
    {
        if (!screenshot(window, shot))
            return false;
        int run = 0;
        for (const std::array<int, 3>& colour : pixels(shot, across))
        {
            // Dark means that the channels add up to less than 510, a mean below 170. Four dark
            // pixels in a row are needed, so a thinner line is not taken for a wall; a lighter
            // pixel starts the count again.
            run = colour[0] + colour[1] + colour[2] < 3 * 170 ? run + 1 : 0;
            if (run >= 4)
                return true;
        }
    } while (Clock::now() < deadline);
    return false;
}

// Draws one wall between each two neighbouring corners, so three corners make two walls. Each is
// dragged with the button held, looked for in a screenshot before the release and then confirmed
// by the log. The first failure ends the work, with the wall's number, counted from 1, in the
// text.
bool ProgramHarness::drawWalls(ChildProcess& program, const std::string& window,
                               const std::vector<std::array<int, 2>>& corners,
                               const std::vector<std::string>& selectWallTool, std::string& failure)
{
    std::string typed;
    if (runTool({"xdotool", "windowfocus", "--sync", window}, typed) != 0)
    {
        failure = "focus: " + typed;
        return false;
    }
    // The log may hold walls from earlier calls; only entries beyond these count.
    const int before = program.countInOutput("Free_wall_Add_new");
    for (size_t wall = 0; wall + 1 < corners.size(); ++wall)
    {
        const std::array<int, 2>& from = corners[wall];
        const std::array<int, 2>& to = corners[wall + 1];
        // Along the wall, a unit step of each axis for a wall along the axes;
        // across it, the axis nearer to square with the wall.
        const double length = std::hypot(to[0] - from[0], to[1] - from[1]);
        const double ux = length > 0.0 ? (to[0] - from[0]) / length : 0.0;
        const double uy = length > 0.0 ? (to[1] - from[1]) / length : 0.0;
        // The sign of the larger component. From (100, 100) to (300, 150), ux is about 0.97 and uy
        // 0.24, so the step is (1, 0).
        const int dx = std::abs(ux) >= std::abs(uy) ? (ux > 0.0) - (ux < 0.0) : 0;
        const int dy = std::abs(ux) >= std::abs(uy) ? 0 : (uy > 0.0) - (uy < 0.0);
        // One coordinate of the point that lies the given distance from a corner along the wall;
        // negative distances lie before it. In the example above, -11 from (100, 100) gives 89 and
        // 97.
        const auto along = [&](const std::array<int, 2>& at, double pixels, int axis) {
            return std::to_string(at[axis] + static_cast<int>(std::lround(pixels * (axis == 0 ? ux : uy))));
        };
        std::vector<std::string> script{"xdotool"};
        script.insert(script.end(), selectWallTool.begin(), selectWallTool.end());
        script.insert(script.end(), {"sleep", "0.5", "mousemove", "--window", window, along(from, -11, 0),
                                     along(from, -11, 1), "sleep", "0.2", "mousedown", "1", "sleep", "0.2"});
        // Eleven positions divide the wall into tenths. Multiplying before dividing puts the last
        // one exactly on the end corner: from 100 to 300, k = 3 gives 160 and k = 10 gives 300.
        for (int k = 0; k <= 10; ++k)
            script.insert(script.end(),
                          {"mousemove", "--window", window, std::to_string(from[0] + (to[0] - from[0]) * k / 10),
                           std::to_string(from[1] + (to[1] - from[1]) * k / 10), "sleep", k == 0 ? "1" : "0.25"});
        const std::string name = "wall " + std::to_string(wall + 1);
        if (runTool(script, typed) != 0)
        {
            failure = name + ": " + typed;
            return false;
        }
        // Checked 25 pixels short of the end corner, where the pointer rests, and while the button
        // is still down.
        if (!wallDrawnAt(window, std::stoi(along(to, -25, 0)), std::stoi(along(to, -25, 1)), dx, dy))
        {
            failure = name + " is not drawn";
            return false;
        }
        if (runTool({"xdotool", "sleep", "0.5", "mouseup", "1"}, typed) != 0)
        {
            failure = name + ": " + typed;
            return false;
        }
        // With 2 entries there before, the second wall (index 1) waits for the fourth.
        if (!program.waitForOutput("Free_wall_Add_new", std::chrono::seconds(30), before + int(wall) + 1))
        {
            failure = name + " is not in the log";
            return false;
        }
    }
    return true;
}
// Clicks the new-project tile, types the name and confirms it. Between the steps it waits for the
// log line that shows the last one took effect, so that no input runs ahead of the program.
bool ProgramHarness::createProject(ChildProcess& program, const std::string& window, const std::string& name,
                                   std::string& failure)
{
    std::string typed;
    // Taken before the click, because projects created earlier have left the same lines in the
    // log.
    const int asked = program.countInOutput("Projects screen asks for a name: project");
    const int planReady = program.countInOutput("View ready: plan");
    const uilayout::Control& tile = uilayout::kNewProjectTile;
    if (runTool({"xdotool", "windowfocus", "--sync", window, "mousemove", "--window", window, std::to_string(tile.x),
                 std::to_string(tile.y), "click", "1"},
                typed) != 0)
    {
        failure = "new project tile: " + typed;
        return false;
    }
    if (!program.waitForOutput("Projects screen asks for a name: project", std::chrono::seconds(30), asked + 1))
    {
        failure = "no name asked";
        return false;
    }
    // The dialog offers a name of its own, selected: typing replaces it.
    // xdotool types every argument after "type": Enter is a command of its own.
    if (runTool({"xdotool", "type", "--delay", "50", name}, typed) != 0 ||
        runTool({"xdotool", "key", "Return"}, typed) != 0)
    {
        failure = "name: " + typed;
        return false;
    }
    // Satisfied by a single occurrence anywhere in the log, so the name should be one that this
    // program has not opened before.
    if (!program.waitForOutput("Opening project \"" + name + "\"", std::chrono::seconds(60)))
    {
        failure = "the project \"" + name + "\" did not open";
        return false;
    }
    // The plan takes input once the window has shown its first frame, which
    // the log tells; input sent before it is not for the plan yet.
    if (!program.waitForOutput("View ready: plan", std::chrono::seconds(60), planReady + 1))
    {
        failure = "the plan of \"" + name + "\" is not ready";
        return false;
    }
    return true;
}
} // namespace testsupport
