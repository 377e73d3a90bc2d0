// Skin file look-ups over the packed test skin on a 96 dpi touch phone: 1,000
// distinct names that no folder holds (each search tries all ten candidates),
// first with an empty cache, then answered from the cache. The per_call
// counter is the time of one look-up.

#include "SkinBenchmarkSetup.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int kNames = 1000;

std::vector<std::string> names()
{
    std::vector<std::string> list;
    for (int i = 0; i < kNames; ++i)
        list.push_back("bench/name" + std::to_string(i) + ".png");
    return list;
}

void resolveAll(benchmark::State& state, bool cached)
{
    skinbench::SkinSetup setup;
    if (!setup.mounted)
    {
        state.SkipWithError("the skin package cannot be mounted");
        return;
    }
    setup.platform.setDeviceType(platform::PlatformSpecifications::DeviceTypePhone);
    core::SkinManager manager;
    const std::vector<std::string> list = names();
    if (manager.resolvePath("order9.png", true) != "/GUI/Common/order9.png")
        state.SkipWithError("the skin tree is not found");
    for (const std::string& name : list)
        manager.resolvePath(name, true);
    for (auto _ : state)
    {
        if (!cached)
            manager.clearPathCache();
        for (const std::string& name : list)
            benchmark::DoNotOptimize(manager.resolvePath(name, true));
    }
    state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * kNames,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ResolveUncached(benchmark::State& state)
{
    resolveAll(state, false);
}
void ResolveCached(benchmark::State& state)
{
    resolveAll(state, true);
}
BENCHMARK(ResolveUncached)->Unit(benchmark::kMillisecond);
BENCHMARK(ResolveCached)->Unit(benchmark::kMicrosecond);
} // namespace
