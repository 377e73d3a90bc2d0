// Time to triangulate small planar outlines (8 to 20 points, as cut caps and
// roof pieces are): GLU's tessellator through tessellatePolygon next to the
// polygon tessellator of the math library on the same outlines.

#include "Engine3D/PolygonTessellation.h"
#include "Math/Triangulation.h"
#include "SmallOutlines.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using V3 = math::Vector3<float>;

const testsupport::SmallOutlines& outlines()
{
    return testsupport::smallOutlines();
}

void glu(benchmark::State& state)
{
    std::vector<V3> triangles;
    for (auto _ : state)
    {
        triangles.clear();
        for (const auto& outline : outlines().spatial)
            engine3D::tessellatePolygon(outline, triangles);
        benchmark::DoNotOptimize(triangles.data());
    }
    state.counters["triangles"] = double(triangles.size() / 3);
    state.SetItemsProcessed(int64_t(outlines().spatial.size()) * state.iterations());
}
BENCHMARK(glu)->Unit(benchmark::kMillisecond);

void polygonTessellator(benchmark::State& state)
{
    std::vector<math::Triangle2> triangles;
    for (auto _ : state)
    {
        triangles.clear();
        for (const auto& polygon : outlines().flat)
            math::triangulatePolygon(polygon, triangles);
        benchmark::DoNotOptimize(triangles.data());
    }
    state.counters["triangles"] = double(triangles.size());
    state.SetItemsProcessed(int64_t(outlines().flat.size()) * state.iterations());
}
BENCHMARK(polygonTessellator)->Unit(benchmark::kMillisecond);
} // namespace
