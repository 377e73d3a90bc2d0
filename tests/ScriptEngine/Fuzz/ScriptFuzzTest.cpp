// Mutated scripts run in the engine. Each input runs in a forked child with a
// time limit of 2 s and a memory limit of 64 MiB; require reads through a
// fake reader. A child that ends cleanly (status 0) or with a script error
// (status 1) is fine, and one that runs out of time has met a loop, which is
// counted but no fault. Anything else is a fault: a signal, a sanitizer
// report (any text on standard error), another exception type leaving the
// engine, values left after the engine is gone, or a parse that does not end.
//
// The inputs are mutations of the conformance table's scripts, the skin
// script fixture (followed by calls of every function it defines) and the
// printer corpus. HD_SCRIPT_ENGINE_FUZZ_RUNS sets the number of inputs (the
// default is a smoke of about a minute); HD_SCRIPT_ENGINE_FUZZ_SEED shifts
// the seed.

#include "ChildProcess.h"
#include "ScriptConformanceTable.h"
#include "ScriptMutation.h"
#include "ScriptRunner.h"
#include "TokenListCheck.h"

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/FixedSizeObject.h"
#include "ScriptEngine/ScriptTokenizer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Child statuses besides 0 (clean end) and 1 (script error).
constexpr int kOtherException = 3;
constexpr int kValuesLeft = 4;
constexpr char kParsed[] = "parsed\n";

// Defines what the skin script expects of its host.
constexpr char kSkinPrelude[] =
    "var skin = 'AlderThemeDark'; var product = 'Alder'; var platformName = 'linux';"
    "function pt(points) { return points * 2; }";

int fakeReader(const std::string& fileName, std::string& text)
{
    if (fileName != "lib.js")
        return ENOENT;
    text = "var fromLib = 1; function libFunction(x) { return x + fromLib; }";
    return 0;
}

std::vector<std::string> loadCorpus()
{
    std::vector<std::string> corpus;
    for (const ScriptConformanceCase& row : scriptConformanceCases())
        corpus.push_back(row.code);
    for (const std::string& script : scripttest::corpus())
        corpus.push_back(script);
    std::ifstream file(HD_SKIN_FIXTURE);
    std::stringstream skin;
    skin << file.rdbuf();
    std::string text = skin.str();
    EXPECT_FALSE(text.empty()) << HD_SKIN_FIXTURE;
    // Every function the skin defines is called, as the skin manager reads keys.
    std::string calls;
    for (std::size_t at = text.find("function "); at != std::string::npos; at = text.find("function ", at + 1))
    {
        const std::size_t open = text.find('(', at);
        if (open != std::string::npos && text.compare(open, 3, "() ") == 0)
            calls += text.substr(at + 9, open - at - 9) + "();\n";
    }
    corpus.push_back(text + "\n" + calls + "require('lib.js'); libFunction(1);\n");
    return corpus;
}

// Runs in the child: parses, reports the parse done, then runs.
int runInput(const std::string& input)
{
    alarm(2);
    const bool poolsEmpty = !fixedSizePoolListExists();
    int status = 0;
    try
    {
        {
            CScriptTokenParser parser(input.c_str(), "fuzz.js");
        }
        if (write(1, kParsed, sizeof kParsed - 1) < 0)
            return kOtherException;
        std::ostringstream printed;
        ScriptRunner runner(printed);
        runner.engine().setMemoryLimit(std::size_t(64) << 20);
        runner.engine().fileReader = &fakeReader;
        std::string error;
        if (!runner.runText(kSkinPrelude, "prelude.js", error) || !runner.runText(input, "fuzz.js", error))
            status = 1;
    }
    catch (CScriptException* e)
    {
        // The separate parse refused the text.
        delete e;
        status = 1;
    }
    catch (...)
    {
        return kOtherException;
    }
    if (poolsEmpty && fixedSizePoolListExists())
        return kValuesLeft;
    return status;
}

TEST(ScriptFuzz, MutatedScriptsEndCleanlyOrWithAScriptError)
{
    const uint64_t requested = fuzzSetting("HD_SCRIPT_ENGINE_FUZZ_RUNS", 0);
    const uint64_t runs = requested ? requested : 1000000;
    const auto budget = std::chrono::seconds(60);  // the smoke's length when no count is given
    const uint64_t seed = fuzzSetting("HD_SCRIPT_ENGINE_FUZZ_SEED", 0);
    std::mt19937 rng(static_cast<uint32_t>(20261213 + seed));
    const std::vector<std::string> corpus = loadCorpus();

    const auto start = std::chrono::steady_clock::now();
    uint64_t done = 0, clean = 0, scriptErrors = 0, refused = 0, timeOuts = 0, faults = 0;
    for (; done < runs; ++done)
    {
        if (!requested && std::chrono::steady_clock::now() - start > budget)
            break;
        // Half of the inputs get a single edit, so that more of them get past
        // the parser and into the interpreter.
        const int maxEdits = rng() % 2 ? 1 : 4;
        const std::string input = mutatedInput(corpus, rng, maxEdits);

        const ChildProcess child = ChildProcess::fork([&input]() { return runInput(input); });
        std::string fault;
        if (!child.err.empty())
            fault = "wrote to standard error:\n" + child.err;
        else if (child.signal == SIGALRM)
        {
            if (child.out.find(kParsed) == std::string::npos)
                fault = "the parse did not end";
            else
                ++timeOuts;
        }
        else if (child.signal)
            fault = "ended by signal " + std::to_string(child.signal);
        else if (child.exitStatus == 0)
            ++clean;
        else if (child.exitStatus == 1)
        {
            ++scriptErrors;
            if (child.out.find(kParsed) == std::string::npos)
                ++refused;
        }
        else if (child.exitStatus == kOtherException)
            fault = "an exception other than CScriptException left the engine";
        else if (child.exitStatus == kValuesLeft)
            fault = "values were left after the engine was destroyed";
        else
            fault = "ended with status " + std::to_string(child.exitStatus);
        if (!fault.empty() && ++faults <= 10)
            ADD_FAILURE() << fault << "\ninput:\n" << input;
    }
    std::printf("script engine fuzz (seed %llu): %llu inputs, %llu clean ends, %llu script errors (%llu refused by "
                "the parser), %llu time-outs, %llu faults, %.0f s\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(done),
                static_cast<unsigned long long>(clean), static_cast<unsigned long long>(scriptErrors),
                static_cast<unsigned long long>(refused), static_cast<unsigned long long>(timeOuts),
                static_cast<unsigned long long>(faults),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    EXPECT_GT(clean, 0u);
    EXPECT_GT(scriptErrors, 0u);
}

} // namespace
