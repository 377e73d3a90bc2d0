/*
 * Builds test inputs by picking one or two corpus scripts and applying a few random edits, each to
 * the result of the one before. All choices come from the caller's generator, so the same
 * generator state, corpus and edit limit give the same input again. Edits work on raw bytes or on
 * word ranges and need not leave a valid script, or even a changed one.
 */
#include "ScriptMutation.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
const char* const kInsertions[] = {"(", ")", "[", "]", "{", "}", "\"", "'", ";", ",", ":", "?", ".", "=", "/",
                                   "\\", "\n", " function ", " var ", " let ", " for ", " in ", " of ", " yield ",
                                   " return ", " break ", " case ", " default ", " new ", " get ", " set ", " this ",
                                   " each ", "/*", "//", "\xA7", "\xC3\xA9", "" /* a zero byte */};
const char* const kNumbers[] = {"1e400", "0x", "1e", "1e+", "99999999999999999999", "4294967295", "0.1e-400",
                                "08", "019", "0x7fffffff", "2147483648", ".5e+3", "1e+5", "0.", "00", "1.2.3"};

// The period counts, so "1.2" is one word, but signs do not: "1e+5" is seen as "1e" and "5".
bool isIdentifierByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '.';
}

// The byte ranges of words and numbers, the "tokens" that token mutations move.
std::vector<std::pair<std::size_t, std::size_t>> wordRanges(const std::string& s)
{
    // Pairs of start and length, ascending and never overlapping: "x = 10;" gives (0,1) and (4,2).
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

} // namespace

std::string mutateScript(std::string s, std::mt19937& rng, int maxEdits)
{
    // maxEdits must be at least 1, as it is the divisor here.
    const int edits = 1 + static_cast<int>(rng() % static_cast<unsigned>(maxEdits));
    for (int e = 0; e < edits; ++e)
    {
        // The position may equal the size, which means appending; the cases that need a byte there
        // check for it first.
        const std::size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        // Found anew for each edit, because the previous one may have shifted the offsets.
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
            // The zero byte is recognised by its place at the end of the table and inserted by
            // count, since a C string cannot carry it. New entries must go before it.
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
                // Fails when both picks are the same word, which leaves the text as it is.
                if (a.first + a.second <= b.first)
                {
                    const std::string wa = s.substr(a.first, a.second), wb = s.substr(b.first, b.second);
                    // The later word is replaced first so that the earlier offset stays valid when
                    // the lengths differ: "let xy" becomes "let let", then "xy let".
                    s.replace(b.first, b.second, wa);
                    s.replace(a.first, a.second, wb);
                }
            }
            break;
        default:  // a number literal with an extreme text
        {
            // Only words that start with a digit count as numbers, so "x1" and ".5" do not.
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

uint64_t fuzzSetting(const char* name, uint64_t fallback)
{
    const char* v = std::getenv(name);
    // Text that is set but does not start with a number gives 0, not the fallback.
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

std::string mutatedInput(const std::vector<std::string>& corpus, std::mt19937& rng, int maxEdits)
{
    // The corpus must not be empty. The joined script, added one time in four, may be the same one
    // again.
    std::string input = corpus[rng() % corpus.size()];
    if (rng() % 4 == 0)
        input += "\n" + corpus[rng() % corpus.size()];
    return mutateScript(input, rng, maxEdits);
}
