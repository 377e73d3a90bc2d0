// One load of the test skin script from a mounted package: a fresh
// interpreter runs "GUI/skins.js" and reads its 44 variables. Reports the
// time the manager itself logs ("LOAD skins.js TIME") beside the measured one.

#include "SkinBenchmarkSetup.h"
#include "Utilities/Log.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace
{
long sLoggedMs = 0;
long sLoads = 0;

void recordTimeLine(int32_t, const char*, int32_t, const std::string& text)
{
    long ms = 0;
    if (std::sscanf(text.c_str(), "************************* LOAD skins.js TIME : %ld ms", &ms) == 1)
    {
        sLoggedMs += ms;
        ++sLoads;
    }
}

void LoadSkin(benchmark::State& state)
{
    skinbench::SkinSetup setup;
    if (!setup.mounted)
    {
        state.SkipWithError("the skin package cannot be mounted");
        return;
    }
    utilities::setLogSink(&recordTimeLine);
    {
        core::SkinManager manager;
        sLoggedMs = 0;
        sLoads = 0;
        for (auto _ : state)
            manager.loadSkin();
        if (manager.wallStrokeWidth.get() != 2.0f)
            state.SkipWithError("the skin did not load");
    }
    utilities::setLogSink(nullptr);
    state.counters["logged_ms"] = sLoads ? static_cast<double>(sLoggedMs) / static_cast<double>(sLoads) : -1.0;
}
BENCHMARK(LoadSkin)->Unit(benchmark::kMillisecond);
} // namespace
