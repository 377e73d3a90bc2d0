// The per-frame update of 10,000 entities with nothing dirty: each entity
// has two parts of two renderables, hung on one node per entity, and every
// renderable's drawing state is already up to date. The figure is the cost
// of the walk itself, per entity.

#include "Core/Entities/Entity.h"
#include "Core/Entities/SubEntity.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kEntityCount = 10000;

void FrameUpdateNothingDirty(benchmark::State& state)
{
    engine3D::SceneNode root;
    std::vector<std::unique_ptr<core::Entity>> entities;
    entities.reserve(kEntityCount);
    for (int index = 0; index < kEntityCount; ++index)
    {
        auto* node = new engine3D::SceneNode();
        root.addChild(node);
        node->setPosition(math::Vector3<float>(float(index % 100), float(index / 100), 0.0f));
        auto entity = std::make_unique<core::Entity>(core::Entity::eKindElement);
        entity->setSceneNode(node);
        for (const char* name : {"left", "right"})
        {
            core::SubEntity* part = entity->createSubEntity(name);
            part->addRenderable(new engine3D::Renderable());
            part->addRenderable(new engine3D::Renderable());
        }
        entities.push_back(std::move(entity));
    }
    // The first frame brings every drawing state up to date.
    for (const std::unique_ptr<core::Entity>& entity : entities)
        entity->updateApplicationEditionModeState(core::eEditionModeState3D, 0.016f, 0);

    for (auto _ : state)
    {
        for (const std::unique_ptr<core::Entity>& entity : entities)
            entity->updateApplicationEditionModeState(core::eEditionModeState3D, 0.016f, 0);
    }
    // One item per entity: 1e9 / items_per_second is the time per entity in ns.
    state.SetItemsProcessed(state.iterations() * kEntityCount);
    // Entities leave their nodes before the root deletes the nodes.
    entities.clear();
}
BENCHMARK(FrameUpdateNothingDirty)->Unit(benchmark::kMicrosecond);
} // namespace
