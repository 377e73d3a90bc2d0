// Time to triangulate small planar outlines (8 to 20 points, as cut caps and
// roof pieces are): GLU's tessellator through tessellatePolygon next to the
// polygon tessellator of the math library on the same outlines. The last two
// rows fill a fresh list per run, once straight from the tessellator and once
// through a scratch list per outline: the growth of a list that many calls
// append to should cost no more than the copies out of the scratch list.

#include "Engine3D/PolygonTessellation.h"
#include "Math/Triangulation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using V3 = math::Vector3<float>;

struct Outlines
{
    std::vector<std::vector<V3>> spatial;
    std::vector<math::Polygon2> flat;

    Outlines()
    {
        std::mt19937 random(10000);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < 10000; ++i)
        {
            const int count = 8 + int(random() % 13);
            // One point per sector around the origin: a simple outline.
            std::vector<float> angles(static_cast<size_t>(count));
            for (size_t k = 0; k < angles.size(); ++k)
                angles[k] = 6.2831853f * (float(k) + 0.8f * unit(random)) / float(count);
            math::Polygon2 polygon;
            std::vector<V3> outline;
            for (const float a : angles)
            {
                const float r = 0.3f + unit(random);
                polygon.outer.emplace_back(r * std::cos(a), r * std::sin(a));
                // In a wall plane: x along the wall, z up.
                outline.emplace_back(r * std::cos(a), 2.0f, r * std::sin(a));
            }
            flat.push_back(polygon);
            spatial.push_back(outline);
        }
    }
};

const Outlines& outlines()
{
    static const Outlines o;
    return o;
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

void appendIntoOneList(benchmark::State& state)
{
    size_t count = 0;
    for (auto _ : state)
    {
        std::vector<math::Triangle2> triangles;
        for (const auto& polygon : outlines().flat)
            math::triangulatePolygon(polygon, triangles);
        count = triangles.size();
        benchmark::DoNotOptimize(triangles.data());
    }
    state.counters["triangles"] = double(count);
}
BENCHMARK(appendIntoOneList)->Unit(benchmark::kMillisecond);

void appendThroughScratchList(benchmark::State& state)
{
    size_t count = 0;
    for (auto _ : state)
    {
        std::vector<math::Triangle2> triangles;
        std::vector<math::Triangle2> scratch;
        for (const auto& polygon : outlines().flat)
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
