// The room path search over square grids of unit free walls (3 x 3 to 6 x 6
// control points), from a corner and from the centre, strict and not. Each
// run reports the candidate cycles the walk recorded, whether it stopped at
// the cap, the peak of the heap the search held on top of the plan, and the
// area of the ring it chose.
#include "FreeWallGrid.h"

#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/Storey.h"
#include "Core/AutoRoomCreation/GraphNode.h"
#include "Core/AutoRoomCreation/HierarchyNode.h"
#include "Core/AutoRoomCreation/RoomPathSearch.h"
#include "Math/PolygonBooleans.h"
#include "Utilities/Log.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Heap accounting: the bytes held now and the most held since the last reset.
namespace
{
std::atomic<size_t> liveBytes{0};
std::atomic<size_t> peakBytes{0};

void* allocate(size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    const size_t now = liveBytes.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    size_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now))
    {
    }
    return p;
}

void release(void* p) noexcept
{
    if (!p)
        return;
    liveBytes.fetch_sub(malloc_usable_size(p));
    std::free(p);
}
} // namespace

void* operator new(size_t size)
{
    return allocate(size);
}
void* operator new[](size_t size)
{
    return allocate(size);
}
void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete[](void* p) noexcept
{
    release(p);
}
void operator delete(void* p, size_t) noexcept
{
    release(p);
}
void operator delete[](void* p, size_t) noexcept
{
    release(p);
}

namespace
{
struct GridPlan
{
    explicit GridPlan(int n) : architecture(9), storey(*architecture.createStorey())
    {
        architecture.createDefaultEnvironment();
        auto* group = new utilities::UndoCommandGroup();
        stack.push(group);
        architecture.setCurrentCommandGroup(group);
        arch_test::PlanBuilder builder(storey);
        builder.shareControlPoints = true;
        path_search_test::drawFreeWallGrid(builder, n);
        architecture.setCurrentCommandGroup(nullptr);
    }
    ~GridPlan() { architecture.clearCurrentStorey(); }

    arch::Node* nodeAt(int x, int y) const
    {
        const math::Vector2<float> position(static_cast<float>(x), static_cast<float>(y));
        for (arch::Node* node : storey.nodes())
            if (node->position() == position)
                return node;
        return nullptr;
    }

    arch::Architecture architecture;
    arch::Storey& storey;
    utilities::UndoStack stack;
};

// The walk alone, as the search runs it: the number of cycles it records.
size_t countCandidates(arch::Node* start)
{
    std::vector<std::unique_ptr<AutoRoomCreation::GraphNode>> owned;
    std::vector<AutoRoomCreation::GraphNode*> graph;
    AutoRoomCreation::generateNodeGraph(start, owned, graph);
    AutoRoomCreation::HierarchyNode root{AutoRoomCreation::findGraphNodeAtPosition(graph, start->position()),
                                         nullptr, {}};
    std::vector<std::vector<AutoRoomCreation::GraphNode*>> candidates;
    AutoRoomCreation::parseHierarchy(graph, &root, candidates);
    return candidates.size();
}

// Arguments: control points per side, 1 to start at the centre, 1 for strict.
void BM_RoomPathSearch(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool centre = state.range(1) != 0;
    const bool strict = state.range(2) != 0;
    // The cap's WARNING is read from the candidate count instead.
    utilities::setLogSink([](int32_t, const char*, int32_t, const std::string&) {});
    GridPlan plan(n);
    arch::Node* start = centre ? plan.nodeAt(n / 2, n / 2) : plan.nodeAt(0, 0);
    std::vector<arch::Node*> output;
    size_t peak = 0;
    for (auto _ : state)
    {
        output.clear();
        AutoRoomCreation::nodeIdsToRemove.clear();
        const size_t before = liveBytes.load();
        peakBytes.store(before);
        benchmark::DoNotOptimize(AutoRoomCreation::generateNodeGraphAndFindBestPath(start, output, strict));
        peak = std::max(peak, peakBytes.load() - before);
    }
    const size_t candidates = countCandidates(start);
    std::vector<math::Vector2<float>> ring;
    for (const arch::Node* node : output)
        ring.push_back(node->position());
    state.counters["candidates"] = static_cast<double>(candidates);
    state.counters["capReached"] =
        candidates >= static_cast<size_t>(AutoRoomCreation::candidatePathCap) ? 1.0 : 0.0;
    state.counters["peakMiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
    state.counters["area"] = std::fabs(math::signedArea(ring));
    AutoRoomCreation::nodeIdsToRemove.clear();
    utilities::setLogSink(nullptr);
}
BENCHMARK(BM_RoomPathSearch)
    ->ArgsProduct({{3, 4, 5, 6}, {0, 1}, {0, 1}})
    ->ArgNames({"side", "centre", "strict"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
} // namespace
