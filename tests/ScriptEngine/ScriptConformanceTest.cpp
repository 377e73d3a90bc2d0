// The conformance table through the script runner and once more in one
// engine inside this process, and the runner's exit statuses.

#include "ChildProcess.h"
#include "ScriptConformanceTable.h"
#include "ScriptRunner.h"
#include "ScriptTestEngine.h"

#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/FixedSizeObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// A fresh directory for script files, removed with its files at the end.
class ScriptDirectory
{
public:
    // mkdtemp replaces the X characters of the local array in place and returns that array, or
    // null on failure. A failure leaves an empty path, so each test asserts that the path is not
    // empty before it writes a file.
    ScriptDirectory()
    {
        char pattern[] = "/tmp/script-conformance-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? made : "";
    }
    ~ScriptDirectory()
    {
        // rmdir removes only an empty directory, so the files go first. A name written several
        // times is listed several times; the later removals find nothing and their result is
        // ignored.
        for (const std::string& name : names)
            std::remove((path + "/" + name).c_str());
        rmdir(path.c_str());
    }
    void write(const std::string& name, const std::string& text)
    {
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before a runner starts. Opening truncates, so writing a name again replaces its old
        // content.
        std::ofstream(path + "/" + name, std::ios::binary) << text;
        names.push_back(name);
    }

    std::string path;

private:
    std::vector<std::string> names;
};

ChildProcess runRunner(const ScriptDirectory& directory, std::vector<std::string> arguments)
{
    // The program goes in front of the caller's arguments, which is why the vector is taken by
    // value. Scripts are passed as bare names, and the expected error texts show them that way.
    arguments.insert(arguments.begin(), HD_SCRIPT_RUNNER);
    return ChildProcess::run(arguments, directory.path);
}

// A run's outcome in the table's form.
std::string outcomeOf(const ScriptConformanceCase& row, const std::string& out, bool failed, std::string error)
{
    // Cuts the position: "Error: out of memory at Line:1 Column:9 in row.js" becomes "Error: out
    // of memory". Without " at Line:" find gives npos and the text stays whole.
    if (row.memoryLimitMiB)
        error = error.substr(0, error.find(" at Line:"));
    return failed ? out + "!! " + error : out;
}

TEST(ScriptConformance, RunnerExitStatuses)
{
    ScriptDirectory directory;
    ASSERT_FALSE(directory.path.empty());
    directory.write("print.js", "print(1)");
    directory.write("declare.js", "var x = 41;");
    directory.write("use.js", "print(x + 1)");
    directory.write("throw.js", "throw 5");
    directory.write("loop.js", "while (true) {}");
    directory.write("grow.js", "var s = 'x'; while (true) s += s;");

    ChildProcess run = runRunner(directory, {"print.js"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "1\n");

    // The second file reads the variable the first one declared, so both must run in the same
    // engine: 41 + 1 prints 42.
    run = runRunner(directory, {"declare.js", "use.js"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "42\n");

    run = runRunner(directory, {"throw.js"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "Error: uncaught exception: '5' at Line:1 Column:1 in throw.js\n");

    // The time limit ends the run; the bound is the limit plus a wide margin.
    run = runRunner(directory, {"--time-limit", "1", "loop.js"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_LT(run.seconds, 10.0);

    // The string doubles on each pass, so it meets 16 MiB after at most 24 doublings. Only the
    // first 20 characters, the length of "Error: out of memory", are compared, because the
    // position may vary.
    run = runRunner(directory, {"--memory-limit", "16", "grow.js"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err.compare(0, 20, "Error: out of memory"), 0) << run.err;

    run = runRunner(directory, {"missing.js"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("missing.js"), std::string::npos) << run.err;
    // A failing file ends the run: later files do not run.
    run = runRunner(directory, {"throw.js", "print.js"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
}

TEST(ScriptConformance, TableThroughTheRunner)
{
    ScriptDirectory directory;
    ASSERT_FALSE(directory.path.empty());
    directory.write(kConformanceFileName, "");
    for (const ScriptConformanceCase& row : scriptConformanceCases())
    {
        for (bool wrapped : {false, true})
        {
            const std::string code = wrapped ? wrapInTry(row.code) : std::string(row.code);
            // The separate outcome counts only for the wrapped pass and only when it is not null;
            // otherwise both passes expect the same text.
            const char* expected = wrapped && row.outcomeInTry ? row.outcomeInTry : row.outcome;
            directory.write(kConformanceFileName, code);
            std::vector<std::string> arguments = {"--time-limit", "60"};
            if (row.memoryLimitMiB)
                arguments.insert(arguments.end(), {"--memory-limit", std::to_string(row.memoryLimitMiB)});
            arguments.push_back(kConformanceFileName);
            const ChildProcess run = runRunner(directory, arguments);
            // Any other status, such as 2 for the time limit, or a death by signal gives no
            // comparable outcome, so the test stops here and shows the code.
            ASSERT_TRUE(run.exitStatus == 0 || run.exitStatus == 1)
                << code << "\nstatus " << run.exitStatus << ", signal " << run.signal << "\n" << run.err;
            std::string error = run.err;
            // The runner ends its error with a newline that the table's outcomes lack, so exactly
            // one is dropped.
            if (!error.empty() && error.back() == '\n')
                error.pop_back();
            EXPECT_EQ(outcomeOf(row, run.out, run.exitStatus == 1, error), expected) << code;
        }
    }
}

// One engine takes all rows in order, so a row that disturbs the engine shows up in later rows.
// The inner block destroys the runner before the pool check that follows it.
TEST(ScriptConformance, TableInOneEngine)
{
    ScriptTestEngine::runGuarded([]() {
        {
            std::ostringstream printed;
            std::ostringstream report;
            ScriptRunner runner(printed);
            runner.engine().setOutput(&report);
            for (const ScriptConformanceCase& row : scriptConformanceCases())
            {
                for (bool wrapped : {false, true})
                {
                    const std::string code = wrapped ? wrapInTry(row.code) : std::string(row.code);
                    const char* expected = wrapped && row.outcomeInTry ? row.outcomeInTry : row.outcome;
                    // Widening to size_t comes before the shift, which turns MiB into bytes: 16
                    // becomes 16777216.
                    runner.engine().setMemoryLimit(row.memoryLimitMiB ? std::size_t(row.memoryLimitMiB) << 20
                                                                      : CTinyJS::kDefaultMemoryLimit);
                    printed.str("");
                    std::string error;
                    const bool ran = runner.runText(code, kConformanceFileName, error);
                    EXPECT_EQ(outcomeOf(row, printed.str(), !ran, error), expected) << code;
                    // What a failed run left behind goes before the next row.
                    std::string ignored;
                    // The default limit returns first, so that the clean-up script does not itself
                    // run under a small limit. Setting s to null lets go of a string grown by the
                    // row.
                    runner.engine().setMemoryLimit(CTinyJS::kDefaultMemoryLimit);
                    runner.runText("s = null;", kConformanceFileName, ignored);
                }
            }
            EXPECT_EQ(report.str(), "");
        }
        // Checked only after the runner and its engine are gone, since a living engine may still
        // hold pooled objects.
        EXPECT_FALSE(fixedSizePoolListExists());
    });
}

} // namespace
