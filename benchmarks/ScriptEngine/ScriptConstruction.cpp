// A complete engine made and destroyed: every built-in native and library
// function declared from its signature text. A skin load builds one engine.

#include "ScriptEngine/CTinyJS.h"

#include <benchmark/benchmark.h>

namespace
{

void constructAndDestroy(benchmark::State& state)
{
    for (auto _ : state)
    {
        CTinyJS engine;
        benchmark::DoNotOptimize(engine.rootScope);
    }
}
BENCHMARK(constructAndDestroy)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
