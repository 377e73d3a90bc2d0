// Mutated scripts against the token parser. Every input must end in a clean
// parse or a CScriptException: no crash, no sanitizer report, no other
// exception, and no input may take more than a few seconds. A parsed input is
// also printed back to source, and the printed text must read back to the
// same printed text.
//
// HD_SCRIPT_FUZZ_RUNS sets the number of inputs (the default is a smoke of
// about 25 seconds); HD_SCRIPT_FUZZ_SEED shifts the seed.

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CScriptTokenPrinter.h"
#include "ScriptEngine/ScriptTokenizer.h"

#include "ScriptMutation.h"
#include "TokenListCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{
TEST(ScriptParserFuzz, MutatedScriptsParseOrRaiseAScriptError)
{
    const uint64_t requested = fuzzSetting("HD_SCRIPT_FUZZ_RUNS", 0);
    const uint64_t runs = requested ? requested : 2000000;
    const auto budget = std::chrono::seconds(25);  // the smoke's length when no count is given
    std::mt19937 rng(static_cast<uint32_t>(20261212 + fuzzSetting("HD_SCRIPT_FUZZ_SEED", 0)));
    const std::vector<std::string>& corpus = scripttest::corpus();

    const auto start = std::chrono::steady_clock::now();
    uint64_t done = 0, parsed = 0, refused = 0, misprinted = 0;
    std::chrono::duration<double> slowest{0};
    for (; done < runs; ++done)
    {
        if (!requested && std::chrono::steady_clock::now() - start > budget)
            break;
        const std::string input = mutatedInput(corpus, rng);
        const auto before = std::chrono::steady_clock::now();
        try
        {
            CScriptTokenParser parser(input.c_str(), "fuzz.js");
            ++parsed;
            // The printed form reads back to the same printed form.
            const std::string printed = tokensToSource(parser.tokens, 0, parser.tokens.size() - 1, "", "  ");
            std::string again;
            try
            {
                CScriptTokenParser reread(printed.c_str(), "fuzz.js");
                again = tokensToSource(reread.tokens, 0, reread.tokens.size() - 1, "", "  ");
            }
            catch (CScriptException* e)
            {
                again = "cannot read: " + e->toString();
                delete e;
            }
            // (Text after the expression marker is one expression, not a program.)
            if (input[0] != '\xA7' && again != printed && ++misprinted <= 10)
                ADD_FAILURE() << "input:\n" << input << "\nprinted:\n" << printed << "\nread back:\n" << again;
        }
        catch (CScriptException* e)
        {
            delete e;
            ++refused;
        }
        catch (...)
        {
            ADD_FAILURE() << "an exception other than CScriptException for input:\n" << input;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - before;
        if (took > slowest)
            slowest = took;
        ASSERT_LT(took.count(), 5.0) << "input took " << took.count() << " s:\n" << input;
    }
    std::printf("script parser fuzz: %llu inputs, %llu parsed, %llu refused, slowest %.3f ms\n",
                static_cast<unsigned long long>(done), static_cast<unsigned long long>(parsed),
                static_cast<unsigned long long>(refused), slowest.count() * 1000);
    EXPECT_GT(parsed, 0u);
    EXPECT_GT(refused, 0u);
}
} // namespace
