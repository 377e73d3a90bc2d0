// The per-frame update of 2,000 wall entities with nothing dirty: every
// property of every entity was brought up to date by a first frame, so the
// figure is the cost of walking the entities and finding each step clean.
// The walls have no geometry; the entities come from the storey node's
// default creators.

#include "Architecture/Architecture.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Entities/DefaultEntityCreators.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/WallEntity.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kWallCount = 2000;

void WallEntitiesFrameNothingDirty(benchmark::State& state)
{
    // The plaster of the top and bottom faces, so that no file is looked for.
    auto plaster = std::make_shared<engine3D::Material>();
    plaster->setName("enduit_004");
    engine3D::MaterialManager::getInstance()->registerMaterial(plaster);
    arch::Architecture architecture(9);
    arch::Storey& storey = *architecture.createStorey();
    {
        core::StoreyNode node(&storey, nullptr);
        core::registerDefaultEntityCreators(node);
        for (int index = 0; index < kWallCount; ++index)
            storey.createWall(nullptr, 0, nullptr, 0, 0.0f, 2.5f, arch::eWallTypeNormal);
        const std::vector<core::WallEntity*> entities = node.wallEntities();
        for (core::WallEntity* entity : entities)
            entity->updateApplicationEditionModeState(core::eEditionModeState2D, 0.016f, 0);

        for (auto _ : state)
        {
            for (core::WallEntity* entity : entities)
                entity->updateApplicationEditionModeState(core::eEditionModeState2D, 0.016f, 0);
        }
        // One item per entity: 1e9 / items_per_second is the time per entity in ns.
        state.SetItemsProcessed(state.iterations() * kWallCount);
    }
    engine3D::MaterialManager::getInstance()->unregisterMaterial(plaster);
}
BENCHMARK(WallEntitiesFrameNothingDirty)->Unit(benchmark::kMicrosecond);
} // namespace
