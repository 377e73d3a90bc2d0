// Building the cut volume of a pool outline of 2,000 triangles, and the
// convex partition of a 200-vertex concave ring.

#include "Core/Entities/Boolean3D.h"
#include "Math/ConvexDecomposition.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

// A star-shaped ring of n points whose radius alternates, so that every
// other corner is reflex.
math::Ring2<float> concaveRing(int n)
{
    math::Ring2<float> ring;
    for (int i = 0; i < n; ++i)
    {
        const float angle = 6.2831853f * float(i) / float(n);
        const float radius = i % 2 == 0 ? 10.0f : 7.0f;
        ring.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
    }
    return ring;
}

// A 50 x 20 grid of unit cells, two triangles each: a flat pool shape.
std::vector<V3> poolTriangles()
{
    std::vector<V3> points;
    for (int i = 0; i < 50; ++i)
    {
        for (int j = 0; j < 20; ++j)
        {
            const float x = float(i);
            const float y = float(j);
            const V3 a(x, y, -1.5f), b(x + 1, y, -1.5f), c(x + 1, y + 1, -1.5f), d(x, y + 1, -1.5f);
            points.insert(points.end(), {a, b, c, a, c, d});
        }
    }
    return points;
}

void BM_PoolVolume(benchmark::State& state)
{
    const std::vector<V3> points = poolTriangles();
    for (auto _ : state)
    {
        core::Boolean3D volume("b_piscine", core::Boolean3D::Floor, points);
        benchmark::DoNotOptimize(volume.convexRings3D.data());
    }
    state.counters["triangles"] = double(points.size() / 3);
}
BENCHMARK(BM_PoolVolume)->Unit(benchmark::kMillisecond);

void BM_ConvexPartition(benchmark::State& state)
{
    const math::Ring2<float> ring = concaveRing(200);
    for (auto _ : state)
    {
        std::vector<math::Ring2<float>> pieces;
        math::decomposeConvex(ring, pieces);
        benchmark::DoNotOptimize(pieces.data());
    }
}
BENCHMARK(BM_ConvexPartition)->Unit(benchmark::kMillisecond);
} // namespace
