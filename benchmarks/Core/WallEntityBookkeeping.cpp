// The storey node's bookkeeping when the model regenerates 1,000 walls at
// once: the old walls go, as many new ones come, and the next read of the
// wall entities unbinds, pools, rebinds and lists them. The entities are
// plain element entities (no geometry) and nobody listens; the model's own
// work is left out of the figure.

#include "Architecture/Architecture.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/StoreyNode.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kWallCount = 1000;

void RegenerateWalls(arch::Storey& storey, std::vector<arch::Wall*>& walls)
{
    for (arch::Wall* wall : walls)
        storey.destroyWallWithoutCommand(wall);
    walls.clear();
    for (int index = 0; index < kWallCount; ++index)
        walls.push_back(storey.createWall(nullptr, 0, nullptr, 0, 0.0f, 2.5f, arch::eWallTypeNormal));
}

void WallEntitiesAfterRegeneration(benchmark::State& state)
{
    arch::Architecture architecture(9);
    arch::Storey& storey = *architecture.createStorey();
    std::vector<arch::Wall*> walls;
    {
        core::StoreyNode node(&storey, nullptr);
        node.setEntityCreator(arch::eElementTypeWall, [](arch::Element* element, core::StoreyNode* owner) {
            return new core::ElementEntity(element, owner);
        });
        RegenerateWalls(storey, walls);
        node.updateWallEntities();
        for (auto _ : state)
        {
            state.PauseTiming();
            RegenerateWalls(storey, walls);
            state.ResumeTiming();
            node.updateWallEntities();
        }
        // One item per wall: 1e9 / items_per_second is the time per wall in ns.
        state.SetItemsProcessed(state.iterations() * kWallCount);
    }
}
BENCHMARK(WallEntitiesAfterRegeneration)->Unit(benchmark::kMicrosecond);
} // namespace
