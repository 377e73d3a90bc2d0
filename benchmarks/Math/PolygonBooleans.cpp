// Union and difference on a plan of 50 rooms, through the math layer and
// through an independent integer clipper for comparison.
#include "Math/PolygonBooleans.h"

#include <benchmark/benchmark.h>
#include <clipper.hpp>

#include <cmath>
#include <random>

using V2 = math::Vector2<float>;
using math::MultiPolygon2;
using math::Polygon2;
using math::PolygonList;

namespace
{
constexpr double kClipperScale = 1 << 20;

// 10 x 5 rooms on a 4 x 3 m grid, each with 0 to 4 extra points per side
// (4 to 20 vertices). A positive grow makes neighbours overlap by twice it,
// a negative one leaves walls of twice its size between them.
std::vector<Polygon2> makePlan(float grow)
{
    std::mt19937 rng(50);
    std::uniform_int_distribution<int> extra(0, 4);
    std::vector<Polygon2> rooms;
    for (int row = 0; row < 5; ++row)
    {
        for (int column = 0; column < 10; ++column)
        {
            const float x0 = column * 4.0f - grow;
            const float y0 = row * 3.0f - grow;
            const float x1 = x0 + 4.0f + 2.0f * grow;
            const float y1 = y0 + 3.0f + 2.0f * grow;
            const V2 corners[4] = {V2(x0, y0), V2(x1, y0), V2(x1, y1), V2(x0, y1)};
            Polygon2 room;
            for (int side = 0; side < 4; ++side)
            {
                const V2 a = corners[side];
                const V2 b = corners[(side + 1) % 4];
                const int k = extra(rng);
                room.outer.push_back(a);
                for (int i = 1; i <= k; ++i)
                    room.outer.push_back(a + (b - a) * (float(i) / float(k + 1)));
            }
            rooms.push_back(room);
        }
    }
    return rooms;
}

ClipperLib::Path toPath(const math::Ring2<float>& ring)
{
    ClipperLib::Path path;
    for (const V2& p : ring)
        path.push_back(ClipperLib::IntPoint(std::llround(p.x * kClipperScale), std::llround(p.y * kClipperScale)));
    return path;
}

Polygon2 slab()
{
    Polygon2 p;
    p.outer = {V2(-1, -1), V2(41, -1), V2(41, 16), V2(-1, 16)};
    return p;
}

// The floor of the whole plan: the union of all rooms, one at a time.
void unionAllMath(benchmark::State& state)
{
    const std::vector<Polygon2> rooms = makePlan(0.05f);
    for (auto _ : state)
    {
        MultiPolygon2 accumulated;
        for (const Polygon2& room : rooms)
        {
            PolygonList out;
            math::computeUnion(accumulated, room, out);
            accumulated.assign(out.begin(), out.end());
        }
        benchmark::DoNotOptimize(accumulated.data());
    }
}

void unionAllClipper(benchmark::State& state)
{
    std::vector<ClipperLib::Path> rooms;
    for (const Polygon2& room : makePlan(0.05f))
        rooms.push_back(toPath(room.outer));
    for (auto _ : state)
    {
        ClipperLib::Paths accumulated;
        for (const ClipperLib::Path& room : rooms)
        {
            ClipperLib::Clipper clipper;
            clipper.AddPaths(accumulated, ClipperLib::ptSubject, true);
            clipper.AddPath(room, ClipperLib::ptClip, true);
            ClipperLib::Paths out;
            clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            accumulated.swap(out);
        }
        benchmark::DoNotOptimize(accumulated.data());
    }
}

// The walls of the plan: the slab minus every room, one at a time, leaving
// a slab with 50 holes.
void differenceMath(benchmark::State& state)
{
    const std::vector<Polygon2> rooms = makePlan(-0.05f);
    const Polygon2 floor = slab();
    for (auto _ : state)
    {
        MultiPolygon2 walls{floor};
        for (const Polygon2& room : rooms)
        {
            PolygonList out;
            math::computeDifference(walls, room, out);
            walls.assign(out.begin(), out.end());
        }
        benchmark::DoNotOptimize(walls.data());
    }
}

void differenceClipper(benchmark::State& state)
{
    std::vector<ClipperLib::Path> rooms;
    for (const Polygon2& room : makePlan(-0.05f))
        rooms.push_back(toPath(room.outer));
    const ClipperLib::Path floor = toPath(slab().outer);
    for (auto _ : state)
    {
        ClipperLib::Paths walls{floor};
        for (const ClipperLib::Path& room : rooms)
        {
            ClipperLib::Clipper clipper;
            clipper.AddPaths(walls, ClipperLib::ptSubject, true);
            clipper.AddPath(room, ClipperLib::ptClip, true);
            ClipperLib::Paths out;
            clipper.Execute(ClipperLib::ctDifference, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            walls.swap(out);
        }
        benchmark::DoNotOptimize(walls.data());
    }
}
} // namespace

BENCHMARK(unionAllMath)->Unit(benchmark::kMillisecond);
BENCHMARK(unionAllClipper)->Unit(benchmark::kMillisecond);
BENCHMARK(differenceMath)->Unit(benchmark::kMillisecond);
BENCHMARK(differenceClipper)->Unit(benchmark::kMillisecond);
