// Wall outlines of a plan of 1,000 chunks: every outline evaluated cold, then
// one control point moved and every outline read again (the counter
// "evaluations" is the number of outlines recomputed per move). And the
// floor and outer outlines of a room of 200 segments, recomputed after a
// corner moved.
#include "BenchmarkModel.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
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
    void moveFirstPoint(float x)
    {
        open();
        storey.controlPoints().begin()->second->setPosition({x, 0.0f});
        close();
    }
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
    float x = 0.0f;
    double evaluated = 0.0;
    int64_t moves = 0;
    for (auto _ : state)
    {
        x = x == 0.0f ? 0.25f : 0.0f;
        model.moveFirstPoint(x);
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
    arch::RoomSnapshot snapshot;
    snapshot.contourId = contour->getId();
    model.storey.createRoom(snapshot);
    model.close();
    model.storey.walls();
    float x = 20.0f;
    for (auto _ : state)
    {
        x = x == 20.0f ? 20.25f : 20.0f;
        model.moveFirstPoint(x);
        benchmark::DoNotOptimize(contour->floorPolygon().size());
        benchmark::DoNotOptimize(contour->externalPolygon().size());
    }
}
BENCHMARK(BM_RoomOutlines)->Unit(benchmark::kMillisecond);
} // namespace
