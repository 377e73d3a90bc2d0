/*
 * Finds what lies at a screen position, either one renderable or the hits in a touch area. For an
 * area, the pick scene gets a function that gives each renderable an integer key: pickEntities
 * makes one key per entity, pickFiltered one per sub-entity. Without a pick scene nothing is
 * picked and the results stay as the caller passed them.
 */
#include "Core/Application/Application.h"

#include "Core/Entities/Entity.h"
#include "Core/Entities/SubEntity.h"
#include "Engine3D/AreaPickResult.h"
#include "Engine3D/IPickScene.h"
#include "Engine3D/Renderable.h"

#include <unordered_map>

namespace core
{
namespace
{
// The sub-entity a renderable draws, or null.
SubEntity* owningSubEntity(engine3D::Renderable* renderable)
{
    return renderable ? renderable->owner.get<SubEntity>() : nullptr;
}

// Turns the grouping objects of one area pick into the scene's integer keys:
// each distinct object (null included) gets its own key.
class PickGroupKeys
{
public:
    unsigned int keyOf(const void* group)
    {
        // The size is read before the insertion, so new groups get 0, 1, 2 and so on. For a known
        // group emplace inserts nothing and answers the key it already has.
        const auto found = mKeys.emplace(group, static_cast<unsigned int>(mKeys.size()));
        return found.first->second;
    }

private:
    std::unordered_map<const void*, unsigned int> mKeys;
};
} // namespace

engine3D::Renderable* Application::pickObject(int x, int y, const engine3D::ViewportRect& viewport,
                                              const PickFilter& accept, math::Vector3<float>* hitPoint)
{
    if (!mPickScene)
        return nullptr;
    return mPickScene->pickWithPickLayer(x, y, viewport, accept, hitPoint);
}

void Application::pickEntities(int x, int y, const engine3D::ViewportRect& viewport,
                               const std::vector<Entity*>& leftOut, PickFilter skip, AreaPickResults& results)
{
    if (!mPickScene)
        return;
    // The left-out entities are flattened to their renderables, the form in which the pick scene
    // takes exclusions.
    std::vector<engine3D::Renderable*> excluded;
    for (const Entity* entity : leftOut)
    {
        if (!entity)
            continue;
        for (const auto& named : entity->subEntities())
            for (size_t i = 0; i < named.second->renderableCount(); ++i)
                if (engine3D::Renderable* renderable = named.second->renderable(i))
                    excluded.push_back(renderable);
    }
    // Captured by reference below and gone when the method returns: keys have no meaning from one
    // pick to the next.
    PickGroupKeys keys;
    const engine3D::IPickScene::PickKey byEntity = [&keys](engine3D::Renderable* renderable) {
        const SubEntity* subEntity = owningSubEntity(renderable);
        // Renderables without a sub-entity all share the key of the null group.
        return keys.keyOf(subEntity ? subEntity->entity() : nullptr);
    };
    // An empty filter cannot be called, so one that skips nothing takes its place.
    if (!skip)
        skip = [](engine3D::Renderable*) { return false; };
    mPickScene->pickTouchArea(x, y, viewport, &excluded, skip, byEntity, &results);
}

void Application::pickFiltered(int x, int y, const engine3D::ViewportRect& viewport, AreaPickResults& results)
{
    if (!mPickScene)
        return;
    const std::vector<engine3D::Renderable*> excluded;
    PickGroupKeys keys;
    const engine3D::IPickScene::PickKey bySubEntity = [&keys](engine3D::Renderable* renderable) {
        return keys.keyOf(owningSubEntity(renderable));
    };
    // The filter answers true for a renderable to skip, so a constant false keeps them all.
    const engine3D::IPickScene::RenderableFilter keepAll = [](engine3D::Renderable*) { return false; };
    mPickScene->pickTouchArea(x, y, viewport, &excluded, keepAll, bySubEntity, &results);
}
} // namespace core
