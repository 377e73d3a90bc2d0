// One interactive frame of the merge solver (undoFrame, beginFrame,
// beginMove, the move, the alignment snap, endMove, updateValidity) dragging
// a room's corner on generated plans of 100, 500 and 2,000 walls, a fifth of
// them rooms of four walls and as many free walls; and the two contour
// checks on simple rings of 10, 100 and 1,000 vertices (the case that reads
// every pair of edges).
#include "MergeSolverPlan.h"

#include "Core/Tools/MergeSolver.h"
#include "Math/Ring2.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using V2 = math::Vector2<float>;

// rooms 3 m squares 5 m apart, each with a free wall beside it.
std::unique_ptr<mergeplan::Plan> generatedPlan(int walls)
{
    auto plan = std::make_unique<mergeplan::Plan>();
    const int rooms = walls / 5;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(rooms))));
    for (int i = 0; i < rooms; ++i)
    {
        const float x = -40.0f + 5.0f * static_cast<float>(i % side);
        const float y = -40.0f + 5.0f * static_cast<float>(i / side);
        plan->drawRoom({{x, y}, {x + 3, y}, {x + 3, y + 3}, {x, y + 3}});
        plan->draw({{x + 4, y}, {x + 4, y + 3}});
    }
    return plan;
}

void MergeSolverFrame(benchmark::State& state)
{
    const std::unique_ptr<mergeplan::Plan> plan = generatedPlan(static_cast<int>(state.range(0)));
    arch::Storey& storey = *plan->storey;
    // A corner of the room in the middle of the plan.
    const arch::Room* room = storey.rooms()[storey.rooms().size() / 2];
    const mergeplan::Drag drag =
        mergeplan::dragOf(storey, {mergeplan::controlPointIdsOf(*room->contour()).front()}, {});
    core::MergeSolver solver(plan->storey, &plan->scene);
    plan->controller.beginCommandGroup("drag", false);
    solver.open();
    const V2 offsets[] = {V2(0.37f, 0.21f), V2(-0.52f, 0.44f)};
    size_t frame = 0;
    for (auto _ : state)
        mergeplan::moveFrame(solver, storey, drag, offsets[frame++ % 2], true, true);
    solver.close();
    plan->controller.endCommandGroup();
    state.counters["walls"] = static_cast<double>(storey.walls().size());
    state.counters["rooms"] = static_cast<double>(storey.rooms().size());
}
BENCHMARK(MergeSolverFrame)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

math::Ring2<float> regularRing(int vertices)
{
    math::Ring2<float> ring;
    for (int i = 0; i < vertices; ++i)
    {
        const double angle = 2.0 * M_PI * i / vertices;
        ring.emplace_back(static_cast<float>(10.0 * std::cos(angle)), static_cast<float>(10.0 * std::sin(angle)));
    }
    return ring;
}

void MergeSolverIsSelfIntersecting(benchmark::State& state)
{
    const math::Ring2<float> ring = regularRing(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(core::MergeSolver::isSelfIntersecting(ring, 1.1920929e-7f));
}
BENCHMARK(MergeSolverIsSelfIntersecting)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void MergeSolverHasOverlappingEdges(benchmark::State& state)
{
    const math::Ring2<float> ring = regularRing(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(core::MergeSolver::hasOverlappingEdges(ring, 1.1920929e-7f));
}
BENCHMARK(MergeSolverHasOverlappingEdges)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace
