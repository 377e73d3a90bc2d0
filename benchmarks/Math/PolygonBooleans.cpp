// Union and difference on a plan of 50 rooms, through the math layer and
// through an independent integer clipper for comparison: one room at a time
// into a growing result, and all rooms in one call (the math layer's union of
// a list; the clipper's single run over every path).
#include "Math/PolygonBooleans.h"
#include "RoomPlan.h"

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
    return testsupport::roomPlan(10, 5, 0.0f, 0.0f, grow, rng);
}

ClipperLib::Path toPath(const math::Ring2<float>& ring)
{
    ClipperLib::Path path;
    for (const V2& p : ring)
        path.push_back(ClipperLib::IntPoint(std::llround(p.x * kClipperScale), std::llround(p.y * kClipperScale)));
    return path;
}

size_t ringCount(const PolygonList& polygons)
{
    size_t rings = 0;
    for (const Polygon2& p : polygons)
        rings += 1 + p.inners.size();
    return rings;
}

double area(const PolygonList& polygons)
{
    double total = 0.0;
    for (const Polygon2& p : polygons)
    {
        total += math::signedAreaInDouble(p.outer);
        for (const math::Ring2<float>& hole : p.inners)
            total += math::signedAreaInDouble(hole);
    }
    return total;
}

Polygon2 slab()
{
    Polygon2 p;
    p.outer = {V2(-1, -1), V2(41, -1), V2(41, 16), V2(-1, 16)};
    return p;
}

// The union of the rooms, one at a time into a growing result.
void foldUnion(benchmark::State& state, const std::vector<Polygon2>& rooms)
{
    PolygonList floor;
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
        floor.assign(accumulated.begin(), accumulated.end());
    }
    state.counters["rings"] = double(ringCount(floor));
    state.counters["area"] = area(floor);
}

// The same union through the union of a list.
void listUnion(benchmark::State& state, const std::vector<Polygon2>& rooms)
{
    PolygonList floor;
    for (auto _ : state)
    {
        floor.clear();
        math::computeUnionOfAll(rooms, floor);
        benchmark::DoNotOptimize(floor.data());
    }
    state.counters["rings"] = double(ringCount(floor));
    state.counters["area"] = area(floor);
}

// The floor of the whole plan.
void unionAllMath(benchmark::State& state)
{
    foldUnion(state, makePlan(0.05f));
}

void unionOfListMath(benchmark::State& state)
{
    listUnion(state, makePlan(0.05f));
}

// Five blocks of 2 x 5 overlapping rooms, 30 m apart: the union of a list
// folds each block alone.
std::vector<Polygon2> makeBlocks()
{
    std::mt19937 rng(5);
    std::vector<Polygon2> rooms;
    for (int block = 0; block < 5; ++block)
        for (const Polygon2& room : testsupport::roomPlan(5, 2, 30.0f * float(block), 0.0f, 0.05f, rng))
            rooms.push_back(room);
    return rooms;
}

void unionOfBlocksMath(benchmark::State& state)
{
    foldUnion(state, makeBlocks());
}

void unionOfBlocksListMath(benchmark::State& state)
{
    listUnion(state, makeBlocks());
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

void unionOfListClipper(benchmark::State& state)
{
    ClipperLib::Paths rooms;
    for (const Polygon2& room : makePlan(0.05f))
        rooms.push_back(toPath(room.outer));
    for (auto _ : state)
    {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(rooms, ClipperLib::ptSubject, true);
        ClipperLib::Paths out;
        clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        benchmark::DoNotOptimize(out.data());
    }
}

// The walls of the plan: the slab minus every room, one at a time, leaving
// a slab with 50 holes.
void differenceMath(benchmark::State& state)
{
    const std::vector<Polygon2> rooms = makePlan(-0.05f);
    const Polygon2 floor = slab();
    PolygonList result;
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
        result.assign(walls.begin(), walls.end());
    }
    state.counters["rings"] = double(ringCount(result));
    state.counters["area"] = area(result);
}

// The same walls: the slab minus the union of the rooms' list.
void differenceOfListMath(benchmark::State& state)
{
    const std::vector<Polygon2> rooms = makePlan(-0.05f);
    const Polygon2 floor = slab();
    PolygonList walls;
    for (auto _ : state)
    {
        PolygonList united;
        math::computeUnionOfAll(rooms, united);
        walls.clear();
        math::computeDifference(floor, MultiPolygon2(united.begin(), united.end()), walls);
        benchmark::DoNotOptimize(walls.data());
    }
    state.counters["rings"] = double(ringCount(walls));
    state.counters["area"] = area(walls);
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
void differenceOfListClipper(benchmark::State& state)
{
    ClipperLib::Paths rooms;
    for (const Polygon2& room : makePlan(-0.05f))
        rooms.push_back(toPath(room.outer));
    const ClipperLib::Path floor = toPath(slab().outer);
    for (auto _ : state)
    {
        ClipperLib::Clipper clipper;
        clipper.AddPath(floor, ClipperLib::ptSubject, true);
        clipper.AddPaths(rooms, ClipperLib::ptClip, true);
        ClipperLib::Paths out;
        clipper.Execute(ClipperLib::ctDifference, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        benchmark::DoNotOptimize(out.data());
    }
}
} // namespace

BENCHMARK(unionAllMath)->Unit(benchmark::kMillisecond);
BENCHMARK(unionOfListMath)->Unit(benchmark::kMillisecond);
BENCHMARK(unionAllClipper)->Unit(benchmark::kMillisecond);
BENCHMARK(unionOfListClipper)->Unit(benchmark::kMillisecond);
BENCHMARK(unionOfBlocksMath)->Unit(benchmark::kMillisecond);
BENCHMARK(unionOfBlocksListMath)->Unit(benchmark::kMillisecond);
BENCHMARK(differenceMath)->Unit(benchmark::kMillisecond);
BENCHMARK(differenceOfListMath)->Unit(benchmark::kMillisecond);
BENCHMARK(differenceClipper)->Unit(benchmark::kMillisecond);
BENCHMARK(differenceOfListClipper)->Unit(benchmark::kMillisecond);
