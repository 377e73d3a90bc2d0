// The entry point's own steps: the console switch and the last line of
// defence around the run.
#include "GUI_QML/Shell/ProgramEntry.h"
#include "Platform/Logger.h"
#include "Platform/PlatformSpecifications.h"
#include "PlatformTestSupport.h"

#include <QLoggingCategory>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace program_entry_test
{
struct ConsoleCase
{
    std::vector<std::string> arguments;
    bool enabled;
};

// Runs in the folder for its life time.
class WorkingFolder
{
public:
    explicit WorkingFolder(const std::string& folder) : mPrevious(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(mPrevious); }

private:
    std::filesystem::path mPrevious;
};
} // namespace program_entry_test

TEST(ProgramEntry, ConsoleSwitchIsTheExactArgumentAfterTheProgramName)
{
    const std::vector<program_entry_test::ConsoleCase> cases = {
        {{"app"}, false},
        {{"app", "-console"}, true},
        {{"app", "x", "-console", "-console"}, true},
        {{"app", "-CONSOLE"}, false},
        {{"app", "--console"}, false},
        {{"app", "-consolex"}, false},
        {{"app", "console"}, false},
        // The program name itself is never the switch.
        {{"-console"}, false},
    };
    for (const program_entry_test::ConsoleCase& test : cases)
    {
        std::vector<std::string> texts = test.arguments;
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        consoleOutputEnabled = false;
        EXPECT_EQ(qml::openConsoleIfRequested(int(argv.size()), argv.data()), test.enabled)
            << ::testing::PrintToString(test.arguments);
        EXPECT_EQ(consoleOutputEnabled, test.enabled) << ::testing::PrintToString(test.arguments);
        // The arguments reach the application as they were.
        EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.end()), test.arguments);
    }
    consoleOutputEnabled = false;
}

TEST(ProgramEntry, EscapingExceptionsAreReportedOnceAndEndTheRunWith255)
{
    testsupport::TemporaryFolder folder;
    program_entry_test::WorkingFolder inside(folder.path());
    const std::string crashLog = folder / "crash.log";

    // A normal run gives its own result and writes nothing.
    EXPECT_EQ(qml::runProtected([] { return 7; }), 7);
    EXPECT_FALSE(std::filesystem::exists(crashLog));

    // Without a logger the text replaces an earlier "crash.log" whole; a
    // text with format directives is written as it is.
    for (const std::string text : {"boom", "%s%n at 100%"})
    {
        testsupport::writeText(crashLog, "an older and much longer report from an earlier run\n");
        EXPECT_EQ(qml::runProtected([&text]() -> int { throw std::runtime_error(text); }), 255);
        EXPECT_EQ(testsupport::readText(crashLog), text);
    }

    // Anything else that is thrown ends the run the same way, silently.
    std::filesystem::remove(crashLog);
    EXPECT_EQ(qml::runProtected([]() -> int { throw 42; }), 255);
    EXPECT_FALSE(std::filesystem::exists(crashLog));

    // With a logger the text becomes one ERROR entry, literally, and no file.
    {
        Logger logger("EntryTest", folder / "logs");
        EXPECT_EQ(qml::runProtected([]() -> int { throw std::runtime_error("boom %s%n"); }), 255);
        const std::string log = testsupport::readText(logger.logFilePath());
        EXPECT_NE(log.find("ERROR"), std::string::npos) << log;
        EXPECT_NE(log.find("boom %s%n"), std::string::npos) << log;
        EXPECT_FALSE(std::filesystem::exists(crashLog));
        EXPECT_EQ(qml::runProtected([]() -> int { throw 42; }), 255);
        EXPECT_EQ(testsupport::readText(logger.logFilePath()), log);
        logger.release();
    }
}

// Qt ends a start without a display with a fatal message and an abort, which
// the crash handler would report in a hundred lines: the start says one line
// instead, with the platform's own reason, and ends with its status. A
// reason that names no display (Qt's when neither DISPLAY nor -display names
// one) names the display asked for, or says that none is set. A start that
// works passes Qt's messages on as they came.
TEST(ProgramEntry, AStartWithoutADisplayEndsWithOneLine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static const QLoggingCategory xcb("qt.qpa.xcb");
    static const char* warned = nullptr;
    const struct
    {
        const char* warning;
        const char* asked;
        // The reason in the line, as a pattern.
        const char* said;
    } starts[] = {
        {"could not connect to display :77", ":77", "could not connect to display :77"},
        {"could not connect to display ", "", "no display is set: DISPLAY is empty and no -display argument is given"},
        {"could not connect to display ", ":5", "could not connect to display :5"},
    };
    for (const auto& start : starts)
    {
        SCOPED_TRACE(start.warning + std::string("|") + start.asked);
        warned = start.warning;
        EXPECT_EXIT(qml::makeApplicationOrEnd(
                        [] {
                            qCWarning(xcb, "%s", warned);
                            qWarning("a warning of something else");
                            qFatal("This application failed to start because no Qt platform plugin could be "
                                   "initialized.\n\nAvailable platform plugins are: offscreen, xcb.");
                        },
                        start.asked),
                    ::testing::ExitedWithCode(qml::kNoDisplayExitStatus),
                    // Only the test program's own start may say something before.
                    "^(QStandardPaths: [^\n]*\n)?"
                    "Can't start: no display can be opened \\(" +
                        std::string(start.said) + "\\)\n$");
    }

    static std::vector<std::string> passedOn;
    passedOn.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& text) {
            passedOn.push_back(std::string(context.category ? context.category : "") + ": " + text.toStdString());
        });
    bool made = false;
    qml::makeApplicationOrEnd(
        [&made] {
            qCWarning(xcb, "a warning of the platform");
            qWarning("another warning");
            made = true;
        },
        ":0");
    qInstallMessageHandler(previous);
    EXPECT_TRUE(made);
    EXPECT_EQ(passedOn, (std::vector<std::string>{"qt.qpa.xcb: a warning of the platform", "default: another warning"}));
}

// The display a start asks for, as the X platform reads it: the argument
// after "-display" or "--display" wins over DISPLAY; none of them, none.
TEST(ProgramEntry, TheDisplayAskedForIsTheArgumentElseTheVariable)
{
    const char* kept = std::getenv("DISPLAY");
    const std::string before = kept ? kept : "";
    const struct
    {
        std::vector<std::string> arguments;
        // DISPLAY; null: unset.
        const char* variable;
        std::string asked;
    } starts[] = {
        {{"homedesign", "-display", ":5"}, ":3", ":5"},
        {{"homedesign", "--display", "host:6", "-console"}, nullptr, "host:6"},
        {{"homedesign", "-console"}, ":3", ":3"},
        {{"homedesign", "-console"}, "", ""},
        {{"homedesign"}, nullptr, ""},
        // A "-display" with nothing after it names nothing.
        {{"homedesign", "-display"}, ":4", ":4"},
    };
    for (const auto& start : starts)
    {
        SCOPED_TRACE(testing::PrintToString(start.arguments) + " DISPLAY=" +
                     (start.variable ? start.variable : "(unset)"));
        if (start.variable)
            ::setenv("DISPLAY", start.variable, 1);
        else
            ::unsetenv("DISPLAY");
        std::vector<char*> argv;
        for (const std::string& argument : start.arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        EXPECT_EQ(qml::displayAskedFor(int(start.arguments.size()), argv.data()), start.asked);
    }
    if (kept)
        ::setenv("DISPLAY", before.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}
