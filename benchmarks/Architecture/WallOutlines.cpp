// Wall outlines of a plan of 1,000 chunks: every outline evaluated cold, then
// one control point moved and every outline read again (the counter
// "evaluations" is the number of outlines recomputed per move). And the
// floor and outer outlines of a room of 200 segments, recomputed after a
// corner moved. And the shapes of a room enclosing 1, 10 or 50 rooms,
// recomputed after one of its corners moved.
#include "BenchmarkModel.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Utilities/Profiler.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int LISTS = 25;
constexpr int SEGMENTS = 40;

struct Model : arch_benchmark::BenchmarkModel
{
    // Zig-zag lists: every chunk meets its neighbours at an angle.
    void drawPlan()
    {
        open();
        for (int row = 0; row < LISTS; ++row)
        {
            std::vector<math::Vector2<float>> points;
            for (int i = 0; i <= SEGMENTS; ++i)
                points.emplace_back(static_cast<float>(i), static_cast<float>(row) * 5.0f + (i % 2 ? 1.0f : 0.0f));
            draw(points, false);
        }
        close();
    }
    void readOutlines()
    {
        for (arch::Wall* wall : storey.walls())
            benchmark::DoNotOptimize(wall->getGeometry().outer.size());
    }
    // Moves the storey's first control point to (a, 0) and (b, 0) in turn,
    // to b first.
    void moveFirstPointBetween(float a, float b)
    {
        movedToB = !movedToB;
        open();
        storey.controlPoints().begin()->second->setPosition({movedToB ? b : a, 0.0f});
        close();
    }

    arch::Room* roomOn(arch::NodeList* contour)
    {
        arch::RoomSnapshot snapshot;
        snapshot.contourId = contour->getId();
        return storey.createRoom(snapshot);
    }

    bool movedToB = false;
};

void BM_PlanOutlinesCold(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto model = std::make_unique<Model>();
        model->drawPlan();
        model->storey.walls();
        state.ResumeTiming();
        model->readOutlines();
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    Model counted;
    counted.drawPlan();
    state.counters["chunks"] = static_cast<double>(counted.storey.walls().size());
}
BENCHMARK(BM_PlanOutlinesCold)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlanOutlinesAfterOneMove(benchmark::State& state)
{
    Model model;
    model.drawPlan();
    model.readOutlines();
    utilities::Profiler profiler;
    profiler.reset();
    double evaluated = 0.0;
    int64_t moves = 0;
    for (auto _ : state)
    {
        model.moveFirstPointBetween(0.0f, 0.25f);
        model.readOutlines();
        ++moves;
    }
    evaluated = arch_benchmark::profiledSamples(profiler, "Wall::computeGeometry");
    state.counters["evaluations"] = moves > 0 ? evaluated / static_cast<double>(moves) : 0.0;
}
BENCHMARK(BM_PlanOutlinesAfterOneMove)->Unit(benchmark::kMicrosecond);

void BM_RoomOutlines(benchmark::State& state)
{
    Model model;
    model.open();
    std::vector<math::Vector2<float>> points;
    for (int i = 0; i < 200; ++i)
    {
        const float angle = static_cast<float>(i) * 6.2831853f / 200.0f;
        points.emplace_back(20.0f * std::cos(angle), 20.0f * std::sin(angle));
    }
    arch::NodeList* contour = model.draw(points, true);
    model.roomOn(contour);
    model.close();
    model.storey.walls();
    for (auto _ : state)
    {
        model.moveFirstPointBetween(20.0f, 20.25f);
        benchmark::DoNotOptimize(contour->floorPolygon().size());
        benchmark::DoNotOptimize(contour->externalPolygon().size());
    }
}
BENCHMARK(BM_RoomOutlines)->Unit(benchmark::kMillisecond);

// A 44 x 24 room whose first corner (the storey's first control point)
// moves; the enclosed 2 x 2 rooms stand on a grid of 4 m, ten to a row.
void BM_RoomShapesWithEnclosedRooms(benchmark::State& state)
{
    const int enclosed = static_cast<int>(state.range(0));
    Model model;
    model.open();
    arch::Room* room = model.roomOn(model.draw({{0, 0}, {44, 0}, {44, 24}, {0, 24}}, true));
    for (int i = 0; i < enclosed; ++i)
    {
        const float x = 3.0f + 4.0f * static_cast<float>(i % 10);
        const float y = 3.0f + 4.0f * static_cast<float>(i / 10);
        model.roomOn(model.draw({{x, y}, {x + 2, y}, {x + 2, y + 2}, {x, y + 2}}, true));
    }
    model.close();
    model.storey.walls();
    for (auto _ : state)
    {
        model.moveFirstPointBetween(0.0f, 0.25f);
        benchmark::DoNotOptimize(room->getGeometry().size());
        benchmark::DoNotOptimize(room->getFillGeometry().size());
        benchmark::DoNotOptimize(room->getCeilingGeometry().size());
        benchmark::DoNotOptimize(room->getOutdoorGeometry().size());
    }
    const math::MultiPolygon2& fill = room->getFillGeometry();
    state.counters["holes"] = static_cast<double>(fill.empty() ? 0 : fill[0].inners.size());
}
BENCHMARK(BM_RoomShapesWithEnclosedRooms)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
} // namespace
