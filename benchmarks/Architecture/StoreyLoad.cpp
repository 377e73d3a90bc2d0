// Loading a saved storey of a 50 x 50 grid of 4 x 3 rooms (the load repairs
// included), then reading its walls once. The counter "peakKiB" is the
// process's peak resident size after the runs.
#include "BenchmarkModel.h"

#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Wall.h"
#include "Architecture/architecture.pb.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <vector>

namespace
{
constexpr int SIDE = 50;

// The grid drawn once through the undoable operations, then saved.
const proto::arch::Architecture& savedGrid()
{
    static const proto::arch::Architecture message = []() {
        arch_benchmark::BenchmarkModel model;
        model.open();
        for (int i = 0; i < SIDE * SIDE; ++i)
        {
            const float x = static_cast<float>(i % SIDE) * 4.0f;
            const float y = static_cast<float>(i / SIDE) * 3.0f;
            arch::NodeList* list = model.draw({math::Vector2<float>(x, y), math::Vector2<float>(x + 4.0f, y),
                                               math::Vector2<float>(x + 4.0f, y + 3.0f),
                                               math::Vector2<float>(x, y + 3.0f)},
                                              true);
            arch::RoomSnapshot snapshot;
            snapshot.contourId = list->getId();
            model.storey.createRoom(snapshot);
        }
        model.close();
        proto::arch::Architecture saved;
        model.architecture.save(saved);
        return saved;
    }();
    return message;
}

void loadGrid(benchmark::State& state)
{
    const proto::arch::Architecture& message = savedGrid();
    size_t walls = 0;
    for (auto _ : state)
    {
        arch::Architecture architecture(9);
        architecture.load(message, 9);
        walls = architecture.currentStorey()->walls().size();
        benchmark::DoNotOptimize(walls);
        architecture.clearCurrentStorey();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["walls"] = static_cast<double>(walls);
    state.counters["peakKiB"] = static_cast<double>(usage.ru_maxrss);
}
BENCHMARK(loadGrid)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
