// Chaining shuffled segments into polylines: the end-point grid of
// chainSegments against a plain rescan from the first segment after every
// attach (quadratic; run up to 10,000 segments only).
#include "Math/PolylineChaining.h"

#include "ChainingReference.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

using V3 = math::Vector3<float>;
using Seg = math::Segment3<float>;

namespace
{
// Four spiral polylines of count / 4 segments each, every segment in a
// random direction, all shuffled together.
std::vector<Seg> makeSegments(int count)
{
    std::mt19937 rng(19);
    std::vector<Seg> segments;
    const int perLine = count / 4;
    for (int line = 0; line < 4; ++line)
    {
        auto point = [line](int i) {
            const float a = i * 0.01f;
            const float r = 1.0f + i * 0.001f;
            return V3(line * 1000.0f + r * std::cos(a), r * std::sin(a), i * 0.001f);
        };
        for (int i = 0; i < perLine; ++i)
        {
            if (rng() % 2)
                segments.emplace_back(point(i), point(i + 1));
            else
                segments.emplace_back(point(i + 1), point(i));
        }
    }
    std::shuffle(segments.begin(), segments.end(), rng);
    return segments;
}

void BM_ChainSegments(benchmark::State& state)
{
    const std::vector<Seg> segments = makeSegments(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        std::vector<std::vector<V3>> polylines;
        math::chainSegments(segments, polylines);
        benchmark::DoNotOptimize(polylines.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChainSegments)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ChainByRescanning(benchmark::State& state)
{
    const std::vector<Seg> segments = makeSegments(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        std::vector<std::vector<V3>> polylines;
        testing_support::chainByRescanning(segments, polylines);
        benchmark::DoNotOptimize(polylines.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChainByRescanning)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace
