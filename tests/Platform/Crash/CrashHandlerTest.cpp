#include "Platform/CrashHandler.h"
#include "Platform/Logger.h"
#include "Platform/StackWalker.h"

#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Each test crashes a forked child on purpose and reads the report it left.
// crashHere is not exported: its name comes from the program's full symbol table.

__attribute__((noinline, no_sanitize_address, no_sanitize_undefined)) void crashHere()
{
    volatile int* volatile target = nullptr;
    *target = 1;
}

volatile int gDepthSink = 0;

__attribute__((noinline)) void recurseThenCrash(int depth)
{
    if (depth == 0)
    {
        crashHere();
    }
    else
    {
        recurseThenCrash(depth - 1);
    }
    gDepthSink = gDepthSink + depth; // keeps the call from becoming a jump
}

namespace
{
using testsupport::TemporaryFolder;

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        out.push_back(line);
    }
    return out;
}

// Sixteen upper-case hexadecimal digits, as the reports print addresses; `nonZero`
// also rejects an all-zero address.
bool isAddress(const std::string& text, bool nonZero)
{
    return text.size() == 16 && text.find_first_not_of("0123456789ABCDEF") == std::string::npos &&
           (!nonZero || text != std::string(16, '0'));
}

// The function names of the frame lines "address (module): (filename not
// available): name", in order.
std::vector<std::string> frameNames(const std::string& report)
{
    const std::string fileMissing = "): (filename not available): ";
    std::vector<std::string> names;
    for (const std::string& line : lines(report))
    {
        const std::size_t namesAt = line.find(fileMissing);
        if (line.size() > 18 && isAddress(line.substr(0, 16), false) && line.compare(16, 2, " (") == 0 &&
            namesAt != std::string::npos)
        {
            names.push_back(line.substr(namesAt + fileMissing.size()));
        }
    }
    return names;
}

// "image:module (base), size: N (result: 0), SymType: '-exported-', PDB: ''" for
// the module whose image path ends in "/" + file, with a non-zero base and size.
bool listsModule(const std::string& report, const std::string& file)
{
    const std::string head = "/" + file + ":" + file + " (";
    const std::string tail = " (result: 0), SymType: '-exported-', PDB: ''";
    for (const std::string& line : lines(report))
    {
        const std::size_t at = line.find(head);
        if (at == std::string::npos || line.size() < tail.size() ||
            line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
        {
            continue;
        }
        const std::size_t base = at + head.size();
        const std::string size = line.substr(base + 16, line.size() - tail.size() - base - 16);
        if (isAddress(line.substr(base, 16), true) && size.rfind("), size: ", 0) == 0 && size.size() > 9 &&
            size[9] != '0')
        {
            return true;
        }
    }
    return false;
}

TEST(CrashHandler, NullDereferenceReportNamesTheFunctionAndTheModules)
{
    TemporaryFolder folder;
    const std::string report = folder / "report.txt";
    EXPECT_EXIT(
        {
            platform::CrashHandler::install();
            platform::CrashHandler::setReportFile(report);
            crashHere();
        },
        testing::KilledBySignal(SIGSEGV), "crashHere");

    const std::string text = readText(report);
    EXPECT_EQ(text.rfind("Hardware exception\n\nSignal 11 (SIGSEGV), address 0000000000000000\n", 0), 0u) << text;
    EXPECT_NE(text.find("SymInit: Symbol-SearchPath: ''"), std::string::npos);
    EXPECT_TRUE(listsModule(text, "PlatformCrashTests")) << text;
    EXPECT_TRUE(listsModule(text, "libc.so.6")) << text;
    // The handler's own frames are left out: the walk starts at the fault.
    const std::vector<std::string> names = frameNames(text);
    ASSERT_FALSE(names.empty()) << text;
    EXPECT_EQ(names.front(), "crashHere()") << text;
}

TEST(CrashHandler, EverySignalIsReportedAndEndsTheProcess)
{
    struct Case
    {
        int signal;
        const char* line;
    };
    const Case cases[] = {
        {SIGSEGV, "Signal 11 (SIGSEGV)"}, {SIGBUS, "Signal 7 (SIGBUS)"},   {SIGFPE, "Signal 8 (SIGFPE)"},
        {SIGILL, "Signal 4 (SIGILL)"},    {SIGABRT, "Signal 6 (SIGABRT)"},
    };
    for (const Case& c : cases)
    {
        TemporaryFolder folder;
        const std::string report = folder / "report.txt";
        EXPECT_EXIT(
            {
                platform::CrashHandler::install();
                platform::CrashHandler::setReportFile(report);
                raise(c.signal);
            },
            testing::KilledBySignal(c.signal), "Hardware exception");
        EXPECT_NE(readText(report).find(c.line), std::string::npos) << c.line;
    }
}

TEST(CrashHandler, WalkStopsAtTheFrameLimit)
{
    TemporaryFolder folder;
    const std::string report = folder / "report.txt";
    EXPECT_EXIT(
        {
            platform::CrashHandler::install();
            platform::CrashHandler::setReportFile(report);
            recurseThenCrash(StackWalker::kMaxFrames * 3);
        },
        testing::KilledBySignal(SIGSEGV), "frame limit reached");
    const std::string text = readText(report);
    EXPECT_LE(frameNames(text).size(), static_cast<std::size_t>(StackWalker::kMaxFrames));
    EXPECT_NE(text.find("ERROR: backtrace: frame limit reached, GetLastError: 128"), std::string::npos);
}

// Without a logger and without a report file the report replaces "crash.log" in
// the current folder.
TEST(CrashHandler, WithoutLoggerTheReportGoesToCrashLog)
{
    TemporaryFolder folder;
    std::ofstream(folder / "crash.log") << "an earlier crash";
    EXPECT_EXIT(
        {
            if (chdir(folder.path().c_str()) != 0)
            {
                _exit(3);
            }
            platform::CrashHandler::install();
            platform::CrashHandler::setReportFile("");
            crashHere();
        },
        testing::KilledBySignal(SIGSEGV), "crashHere");
    EXPECT_EQ(readText(folder / "crash.log").rfind("Hardware exception\n\n", 0), 0u);
}

// With a logger the report ends the run's day file; the next start keeps that log
// as the crashed run's.
TEST(CrashHandler, WithLoggerTheReportEndsTheDayLog)
{
    TemporaryFolder folder;
    EXPECT_EXIT(
        {
            Logger logger("Test", folder.path());
            platform::CrashHandler::install();
            Logger::log(&logger, eLogLevelInfo, __FILE__, __LINE__, "about to crash");
            crashHere();
        },
        testing::KilledBySignal(SIGSEGV), "crashHere");

    Logger next("Test", folder.path());
    EXPECT_TRUE(next.previousRunCrashed());
    std::string crashed;
    for (const auto& entry : std::filesystem::directory_iterator(next.logFolderPath()))
    {
        if (entry.path().extension() == ".crash")
        {
            crashed = readText(entry.path().string());
        }
    }
    next.release();
    const std::size_t entry = crashed.find("about to crash");
    const std::size_t report = crashed.find("Hardware exception\n\nSignal 11 (SIGSEGV)");
    ASSERT_NE(entry, std::string::npos) << crashed;
    ASSERT_NE(report, std::string::npos) << crashed;
    EXPECT_LT(entry, report);
    EXPECT_NE(crashed.find("(filename not available): crashHere()"), std::string::npos);
}
} // namespace
