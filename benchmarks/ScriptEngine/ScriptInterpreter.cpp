// The interpreter: a short expression per entry, a long expression in a loop,
// heap calls per arithmetic result, recursion, loops, properties and text
// growth.

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CTinyJS.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <sstream>
#include <string>

namespace
{
std::atomic<long> heapCalls{0};
}  // namespace

// Counts every allocation from the general heap made through operator new.
// The replacements take and give back the blocks with malloc and free, which
// the compiler cannot tell from a mismatch once it inlines them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    heapCalls.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
#pragma GCC diagnostic pop

namespace
{

// An engine whose leak report goes nowhere.
struct Engine
{
    Engine() { engine.setOutput(&report); }
    void run(const std::string& code)
    {
        try
        {
            engine.execute(code);
        }
        catch (CScriptException* e)
        {
            std::unique_ptr<CScriptException> owned(e);
            std::abort();
        }
    }
    std::ostringstream report;
    CTinyJS engine;
};

void shortExpression(benchmark::State& state)
{
    Engine e;
    for (auto _ : state)
        benchmark::DoNotOptimize(e.engine.evaluateComplex("1 + 2 * 3"));
}
BENCHMARK(shortExpression);

void longExpressionLoop(benchmark::State& state)
{
    std::string terms = "1";
    for (int i = 1; i < 1000; ++i)
        terms += i % 2 ? " + 2" : " * 1";
    const std::string code = "var x; for (var i = 0; i < 10000; i++) x = " + terms + ";";
    Engine e;
    for (auto _ : state)
        e.run(code);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(longExpressionLoop)->Unit(benchmark::kMillisecond);

void heapCallsPerArithmeticResult(benchmark::State& state)
{
    Engine e;
    e.run("var x = 0; var i = 0;");
    // Parsing is counted apart: the loop runs 10^5 iterations of three results each.
    const std::string code = "for (i = 0; i < 100000; i++) x = i * 2 + 1;";
    long calls = 0;
    for (auto _ : state)
    {
        const long before = heapCalls.load();
        e.run(code);
        calls += heapCalls.load() - before;
    }
    const long emptyBefore = heapCalls.load();
    e.run("for (i = 0; i < 1; i++) x = i * 2 + 1;");
    const long fixedCost = heapCalls.load() - emptyBefore;
    state.counters["heapCallsPerResult"] =
        static_cast<double>(calls - fixedCost * static_cast<long>(state.iterations())) /
        (static_cast<double>(state.iterations()) * 300000.0);
}
BENCHMARK(heapCallsPerArithmeticResult)->Unit(benchmark::kMillisecond);

void fibonacci25(benchmark::State& state)
{
    Engine e;
    e.run("function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }");
    for (auto _ : state)
        e.run("fib(25)");
}
BENCHMARK(fibonacci25)->Unit(benchmark::kMillisecond);

// Runs `setup` once, then `loop` per iteration; `items` loop steps per run.
void scriptLoop(benchmark::State& state, const char* setup, const char* loop, int items)
{
    Engine e;
    e.run(setup);
    for (auto _ : state)
        e.run(loop);
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK_CAPTURE(scriptLoop, sumOfAMillion, "var s;", "s = 0; for (var i = 0; i < 1000000; i++) s += i;", 1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scriptLoop, propertyRead, "var o = {a: 1, b: 2, c: 3, d: 4}; var s = 0;",
                  "for (var i = 0; i < 100000; i++) s = o.c;", 100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scriptLoop, propertyWrite, "var o = {a: 1, b: 2, c: 3, d: 4};",
                  "for (var i = 0; i < 100000; i++) o.c = i;", 100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scriptLoop, textGrowth, "var s;", "s = ''; for (var i = 0; i < 10000; i++) s += 'x';", 10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scriptLoop, yields, "function g() { for (;;) yield 1; } var it = g(); it.next();",
                  "for (var i = 0; i < 100000; i++) it.next();", 100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scriptLoop, generatorCreateResumeDrop, "function g() { yield 1; }",
                  "for (var i = 0; i < 1000; i++) g().next();", 1000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
