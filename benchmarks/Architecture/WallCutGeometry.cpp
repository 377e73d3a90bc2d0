// Cut geometry of the topmost slabs along a facade of 100 segments: a room at
// 0 with its ceiling shown gives each segment a top slab [2.5, 2.75]; a room
// at 2.75, its front 5 cm behind and its nodes half a segment along, lays its
// bottom slabs across them, so every top slab unites two neighbours and cuts
// both long sides. Measured: every cut geometry evaluated cold, and all of
// them read again after one control point of the upper front moved (the
// counter "evaluations" is the number of cut geometries recomputed per move).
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

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int SEGMENTS = 100;

struct Facade : arch_benchmark::BenchmarkModel
{
    Facade()
    {
        open();
        room(0.0f, 0.0f, 0.0f);
        upperFront = room(2.75f, 0.5f, 0.05f);
        close();
        storey.walls();
    }
    // A room whose front runs along x in SEGMENTS segments from (shift, y),
    // closed by a back wall at y = 5; answers the list.
    arch::NodeList* room(float altitude, float shift, float y)
    {
        std::vector<math::Vector2<float>> points;
        for (int i = 0; i <= SEGMENTS; ++i)
            points.emplace_back(shift + static_cast<float>(i), y);
        points.emplace_back(shift + static_cast<float>(SEGMENTS), 5.0f);
        points.emplace_back(shift, 5.0f);
        arch::NodeList* list = draw(points, true);
        list->setAltitudeWithoutCommand(altitude);
        arch::RoomSnapshot snapshot;
        snapshot.contourId = list->getId();
        storey.createRoom(snapshot);
        return list;
    }
    // Reads every chunk's cut geometry; answers how many long sides are cut.
    int readCuts()
    {
        int cut = 0;
        for (arch::Wall* wall : storey.walls())
        {
            const std::vector<math::MultiLineString2<float>>& entries = wall->getCutGeometry();
            if (entries.size() == 6)
                cut += (entries[arch::eWallSideLeft].size() != 1) + (entries[arch::eWallSideRight].size() != 1);
        }
        return cut;
    }
    void moveUpperNode(float dx)
    {
        open();
        arch::Node* node = upperFront->firstNode()->nextNode();
        node->controlPoint()->setPosition({1.5f + dx, 0.05f});
        close();
    }

    arch::NodeList* upperFront = nullptr;
};

void BM_FacadeCutGeometryCold(benchmark::State& state)
{
    int cut = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto facade = std::make_unique<Facade>();
        for (arch::Wall* wall : facade->storey.walls())
            benchmark::DoNotOptimize(wall->getGeometry().outer.size());
        state.ResumeTiming();
        cut = facade->readCuts();
        state.PauseTiming();
        facade.reset();
        state.ResumeTiming();
    }
    state.counters["cut sides"] = cut;
}
BENCHMARK(BM_FacadeCutGeometryCold)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FacadeCutGeometryAfterOneMove(benchmark::State& state)
{
    Facade facade;
    facade.readCuts();
    utilities::Profiler profiler;
    profiler.reset();
    float dx = 0.0f;
    int64_t moves = 0;
    for (auto _ : state)
    {
        dx = dx == 0.0f ? 0.1f : 0.0f;
        facade.moveUpperNode(dx);
        benchmark::DoNotOptimize(facade.readCuts());
        ++moves;
    }
    state.counters["evaluations"] = moves > 0 ? arch_benchmark::profiledSamples(profiler, "Wall::cutGeometryBinding") / static_cast<double>(moves) : 0.0;
}
BENCHMARK(BM_FacadeCutGeometryAfterOneMove)->Unit(benchmark::kMillisecond);
} // namespace
