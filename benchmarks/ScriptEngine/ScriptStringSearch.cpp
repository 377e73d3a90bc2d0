// String search in the script natives indexOf and replace (global) over a
// 1 MiB text with patterns of 1, 8 and 64 bytes, next to the C library's
// memmem doing the same work.

#include "ScriptEngine/CTinyJS.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr std::size_t kTextSize = 1u << 20;
constexpr std::size_t kMatchSpacing = 4096;

// Random letters from a four-letter alphabet, so that partial matches are
// frequent; the pattern is made of the same letters.
std::string randomLetters(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text(size, 'a');
    for (char& c : text)
        c = static_cast<char>('a' + random() % 4);
    return text;
}

// The pattern ends with a byte the rest of the text lacks, so it is found
// exactly where it was written: at the end only, or every kMatchSpacing bytes.
std::string patternOf(std::size_t length)
{
    return randomLetters(length - 1, 7) + "z";
}

std::string textWithPattern(const std::string& pattern, bool repeated)
{
    std::string text = randomLetters(kTextSize, 3);
    if (repeated)
        for (std::size_t at = 0; at + pattern.size() <= kTextSize; at += kMatchSpacing)
            text.replace(at, pattern.size(), pattern);
    else
        text.replace(kTextSize - pattern.size(), pattern.size(), pattern);
    return text;
}

struct StringNatives
{
    StringNatives()
    {
        prototype = engine.rootScope->findChild("String")->value->findChild("prototype")->value;
    }
    CScriptVarPtr call(const char* name, const CScriptVarPtr& text, const std::vector<CScriptVarPtr>& arguments)
    {
        return engine.callFunctionChecked(CScriptVarFunctionPtr(prototype->findChild(name)->value), arguments, text);
    }

    CTinyJS engine;
    CScriptVarPtr prototype;
};

void BM_IndexOfNative(benchmark::State& state)
{
    StringNatives natives;
    const std::string pattern = patternOf(static_cast<std::size_t>(state.range(0)));
    CScriptVarPtr text = newStringVar(&natives.engine, textWithPattern(pattern, false));
    CScriptVarPtr search = newStringVar(&natives.engine, pattern);
    for (auto _ : state)
        benchmark::DoNotOptimize(natives.call("indexOf", text, {search}));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTextSize));
}

void BM_IndexOfMemmem(benchmark::State& state)
{
    const std::string pattern = patternOf(static_cast<std::size_t>(state.range(0)));
    const std::string text = textWithPattern(pattern, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(memmem(text.data(), text.size(), pattern.data(), pattern.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTextSize));
}

void BM_ReplaceAllNative(benchmark::State& state)
{
    StringNatives natives;
    const std::string pattern = patternOf(static_cast<std::size_t>(state.range(0)));
    CScriptVarPtr text = newStringVar(&natives.engine, textWithPattern(pattern, true));
    CScriptVarPtr search = newStringVar(&natives.engine, pattern);
    CScriptVarPtr replacement = newStringVar(&natives.engine, "#");
    CScriptVarPtr global = newStringVar(&natives.engine, "g");
    for (auto _ : state)
        benchmark::DoNotOptimize(natives.call("replace", text, {search, replacement, global}));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTextSize));
}

// The same replacement written directly over memmem.
void BM_ReplaceAllMemmem(benchmark::State& state)
{
    const std::string pattern = patternOf(static_cast<std::size_t>(state.range(0)));
    const std::string text = textWithPattern(pattern, true);
    for (auto _ : state)
    {
        std::string result;
        result.reserve(text.size());
        std::size_t q = 0;
        while (const void* hit = memmem(text.data() + q, text.size() - q, pattern.data(), pattern.size()))
        {
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
            result.append(text, q, at - q);
            result += '#';
            q = at + pattern.size();
        }
        result.append(text, q, std::string::npos);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTextSize));
}

}  // namespace

BENCHMARK(BM_IndexOfNative)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_IndexOfMemmem)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_ReplaceAllNative)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_ReplaceAllMemmem)->Arg(1)->Arg(8)->Arg(64);
