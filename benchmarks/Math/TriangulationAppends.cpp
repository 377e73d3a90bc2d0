// Filling one list with the triangles of 10,000 small outlines: straight from
// math::triangulatePolygon, which appends to the list it is given, next to a
// scratch list per outline whose triangles are then copied over. The list's
// growth should cost no more than those copies; a reserve of the exact new
// size on every call would copy the whole list each time instead.

#include "Math/Triangulation.h"
#include "SmallOutlines.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
void appendIntoOneList(benchmark::State& state)
{
    const std::vector<math::Polygon2>& outlines = testsupport::smallOutlines().flat; // made before timing
    size_t count = 0;
    for (auto _ : state)
    {
        std::vector<math::Triangle2> triangles;
        for (const math::Polygon2& polygon : outlines)
            math::triangulatePolygon(polygon, triangles);
        count = triangles.size();
        benchmark::DoNotOptimize(triangles.data());
    }
    state.counters["triangles"] = double(count);
}
BENCHMARK(appendIntoOneList)->Unit(benchmark::kMillisecond);

void appendThroughScratchList(benchmark::State& state)
{
    const std::vector<math::Polygon2>& outlines = testsupport::smallOutlines().flat; // made before timing
    size_t count = 0;
    for (auto _ : state)
    {
        std::vector<math::Triangle2> triangles;
        std::vector<math::Triangle2> scratch;
        for (const math::Polygon2& polygon : outlines)
        {
            scratch.clear();
            math::triangulatePolygon(polygon, scratch);
            triangles.insert(triangles.end(), scratch.begin(), scratch.end());
        }
        count = triangles.size();
        benchmark::DoNotOptimize(triangles.data());
    }
    state.counters["triangles"] = double(count);
}
BENCHMARK(appendThroughScratchList)->Unit(benchmark::kMillisecond);
} // namespace
