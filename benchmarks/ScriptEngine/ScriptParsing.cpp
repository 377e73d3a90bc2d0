// Tokenising and parsing a generated 1 MiB script, and number text in both
// directions next to the C library's snprintf("%.17g") and strtod.

#include "ScriptEngine/ScriptText.h"
#include "ScriptEngine/ScriptTokenizer.h"
#include "ScriptEngine/ScriptVar.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// A script of functions, loops, strings, numbers and comments, about 1 MiB.
std::string generatedScript()
{
    std::string script;
    // A fixed seed, so the tokenising and parsing benchmarks work on the same script.
    std::mt19937 random(3);
    // The size is tested only between functions, so the script ends with a whole function and
    // slightly exceeds 2^20 bytes.
    for (int i = 0; script.size() < (1u << 20); ++i)
    {
        script += "// function number " + std::to_string(i) + "\n";
        script += "function f" + std::to_string(i) + "(a, b) {\n";
        // The doubled backslash leaves \t as two characters in the script, so the scanner has to
        // process an escape inside the string.
        script += "  var total = 0, name = \"item\\t" + std::to_string(random() % 1000) + "\";\n";
        // The digits and the .5 join into one literal, such as 42.5; together with 0x1F here and
        // 1e+3 below, the script covers fractional, hexadecimal and exponent forms.
        script += "  for (var k = 0; k < a.length; k++) { total += a[k] * " + std::to_string(random() % 97) +
                  ".5 / (b + 0x1F); }\n";
        script += "  /* a block comment */ if (total >= 1e+3 && name !== 'x') return total; else return -1;\n";
        script += "}\n";
    }
    return script;
}

void BM_TokeniseScript(benchmark::State& state)
{
    const std::string script = generatedScript();
    for (auto _ : state)
    {
        CScriptScanner scanner(script.c_str(), "bench.js");
        size_t tokens = 0;
        // The scanner already holds its first token once constructed, so the loop tests before it
        // consumes. Passing the current token back as the expected one makes the scanner accept
        // whatever comes next; the end marker is not counted.
        while (scanner.token != LEX_EOF)
        {
            scanner.consumeToken(scanner.token);
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(script.size()));
}

void BM_ParseScript(benchmark::State& state)
{
    const std::string script = generatedScript();
    for (auto _ : state)
    {
        // The constructor is the whole of the timed work; reading the token count merely keeps its
        // result in use.
        CScriptTokenParser parser(script.c_str(), "bench.js");
        benchmark::DoNotOptimize(parser.tokens.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(script.size()));
}

// Random bit patterns rather than random values, so the magnitudes spread over the full exponent
// range, including very large, very small and negative numbers. The seed is fixed, so each
// benchmark gets the same million values.
std::vector<double> randomDoubles()
{
    std::mt19937_64 random(11);
    std::vector<double> values;
    while (values.size() < 1000000)
    {
        const uint64_t bits = random();
        double x;
        // Copying the bytes reinterprets the bits without breaking the aliasing rules.
        std::memcpy(&x, &bits, sizeof x);
        // Patterns with all exponent bits set are infinities or NaNs, 1 in 2048, and are dropped;
        // the loop goes on until a million finite values are kept.
        if (std::isfinite(x))
            values.push_back(x);
    }
    return values;
}

// Both text-to-number benchmarks get their input from here, so textToNumber and strtod read
// identical text.
std::vector<std::string> texts(const std::vector<double>& values)
{
    std::vector<std::string> out;
    for (double x : values)
        out.push_back(numberToText(CScriptNumber(x), 10));
    return out;
}

void BM_NumberToText(benchmark::State& state)
{
    const std::vector<double> values = randomDoubles();
    for (auto _ : state)
        for (double x : values)
            benchmark::DoNotOptimize(numberToText(CScriptNumber(x), 10));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

void BM_Snprintf17g(benchmark::State& state)
{
    const std::vector<double> values = randomDoubles();
    // Ample room: the longest %.17g result has 24 characters, as in -1.7976931348623157e+308, plus
    // the terminator.
    char buffer[64];
    for (auto _ : state)
        for (double x : values)
        {
            std::snprintf(buffer, sizeof buffer, "%.17g", x);
            // A string is built from the buffer so that this side also pays for producing one, not
            // just for formatting.
            benchmark::DoNotOptimize(std::string(buffer));
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

void BM_TextToNumber(benchmark::State& state)
{
    // The million texts are prepared before the loop, so formatting them is not timed.
    const std::vector<std::string> inputs = texts(randomDoubles());
    for (auto _ : state)
        for (const std::string& text : inputs)
            benchmark::DoNotOptimize(textToNumber(text));
    // Counts single conversions, a million per iteration, which makes the rate comparable with
    // strtod's below.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(inputs.size()));
}

void BM_Strtod(benchmark::State& state)
{
    const std::vector<std::string> inputs = texts(randomDoubles());
    for (auto _ : state)
        for (const std::string& text : inputs)
            benchmark::DoNotOptimize(std::strtod(text.c_str(), nullptr));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(inputs.size()));
}
} // namespace

BENCHMARK(BM_TokeniseScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseScript)->Unit(benchmark::kMillisecond);
// For this and the three below, the time shown is for a million conversions, so 1 ms means 1 ns
// per number.
BENCHMARK(BM_NumberToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snprintf17g)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextToNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strtod)->Unit(benchmark::kMillisecond);
