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

#include "TokenListCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{
uint64_t envNumber(const char* name, uint64_t fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

const char* const kInsertions[] = {"(", ")", "[", "]", "{", "}", "\"", "'", ";", ",", ":", "?", ".", "=", "/",
                                   "\\", "\n", " function ", " var ", " let ", " for ", " in ", " of ", " yield ",
                                   " return ", " break ", " case ", " default ", " new ", " get ", " set ", " this ",
                                   " each ", "/*", "//", "\xA7", "\xC3\xA9", "" /* a zero byte */};
const char* const kNumbers[] = {"1e400", "0x", "1e", "1e+", "99999999999999999999", "4294967295", "0.1e-400",
                                "08", "019", "0x7fffffff", "2147483648", ".5e+3", "1e+5", "0.", "00", "1.2.3"};

bool isIdentifierByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '.';
}

// The byte ranges of words and numbers, the "tokens" that token mutations move.
std::vector<std::pair<std::size_t, std::size_t>> wordRanges(const std::string& s)
{
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t i = 0; i < s.size();)
    {
        if (!isIdentifierByte(s[i]))
        {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < s.size() && isIdentifierByte(s[j]))
            ++j;
        ranges.emplace_back(i, j - i);
        i = j;
    }
    return ranges;
}

std::string mutate(std::string s, std::mt19937& rng)
{
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e)
    {
        const std::size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        auto words = wordRanges(s);
        switch (rng() % 8)
        {
        case 0:  // delete a few bytes
            if (at < s.size())
                s.erase(at, 1 + rng() % 4);
            break;
        case 1:  // duplicate a range
            if (at < s.size())
                s.insert(at, s.substr(at, 1 + rng() % 12));
            break;
        case 2:  // swap two bytes
            if (s.size() > 1)
                std::swap(s[rng() % s.size()], s[rng() % s.size()]);
            break;
        case 3:
        case 4:  // insert a bracket, a quote, a keyword or an odd byte
        {
            const std::size_t n = sizeof kInsertions / sizeof kInsertions[0];
            const std::size_t pick = rng() % n;
            if (pick == n - 1)
                s.insert(at, 1, '\0');
            else
                s.insert(at, kInsertions[pick]);
            break;
        }
        case 5:  // delete a word
            if (!words.empty())
            {
                auto [from, length] = words[rng() % words.size()];
                s.erase(from, length);
            }
            break;
        case 6:  // swap two words
            if (words.size() > 1)
            {
                auto a = words[rng() % words.size()];
                auto b = words[rng() % words.size()];
                if (a.first > b.first)
                    std::swap(a, b);
                if (a.first + a.second <= b.first)
                {
                    const std::string wa = s.substr(a.first, a.second), wb = s.substr(b.first, b.second);
                    s.replace(b.first, b.second, wa);
                    s.replace(a.first, a.second, wb);
                }
            }
            break;
        default:  // a number literal with an extreme text
        {
            std::vector<std::pair<std::size_t, std::size_t>> numbers;
            for (const auto& w : words)
                if (s[w.first] >= '0' && s[w.first] <= '9')
                    numbers.push_back(w);
            const char* text = kNumbers[rng() % (sizeof kNumbers / sizeof kNumbers[0])];
            if (!numbers.empty())
            {
                auto [from, length] = numbers[rng() % numbers.size()];
                s.replace(from, length, text);
            }
            else
                s.insert(at, text);
            break;
        }
        }
    }
    return s;
}

TEST(ScriptParserFuzz, MutatedScriptsParseOrRaiseAScriptError)
{
    const uint64_t requested = envNumber("HD_SCRIPT_FUZZ_RUNS", 0);
    const uint64_t runs = requested ? requested : 2000000;
    const auto budget = std::chrono::seconds(25);  // the smoke's length when no count is given
    std::mt19937 rng(static_cast<uint32_t>(20261212 + envNumber("HD_SCRIPT_FUZZ_SEED", 0)));
    const std::vector<std::string>& corpus = scripttest::corpus();

    const auto start = std::chrono::steady_clock::now();
    uint64_t done = 0, parsed = 0, refused = 0, misprinted = 0;
    std::chrono::duration<double> slowest{0};
    for (; done < runs; ++done)
    {
        if (!requested && std::chrono::steady_clock::now() - start > budget)
            break;
        std::string input = corpus[rng() % corpus.size()];
        // Now and then two scripts joined, so that mutations meet more context.
        if (rng() % 4 == 0)
            input += "\n" + corpus[rng() % corpus.size()];
        input = mutate(input, rng);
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
