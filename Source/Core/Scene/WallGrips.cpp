/*
 * Keeps a pair of grab tabs on the first wall found in the selection. The frame step reads the
 * placement binding first, then runs each tab's own step, so the tabs work from the wall they were
 * just given. Both tabs live as long as the set and are only moved between grip nodes.
 */
#include "Core/Scene/WallGrips.h"

#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Scene/TranslateGripWall.h"
#include "Core/Scene/GripParts.h"
#include "Engine3D/SceneNode.h"

namespace core
{
namespace
{
// Takes the tab off its node, hides it and forgets its wall.
void releaseTab(TranslateGripWall& grip)
{
    GripParts::detach(grip);
    grip.setSubEntitiesVisible(false);
    grip.setWallEntity(nullptr);
}

void placeTab(TranslateGripWall& grip, engine3D::SceneNode* node, WallEntity& wall)
{
    if (node)
        node->attachObject(&grip);
    grip.setSubEntitiesVisible(true);
    grip.setWallEntity(&wall);
}
} // namespace

SceneManager::WallGrips::WallGrips()
    : mGrip1(std::make_unique<TranslateGripWall>(1)), mGrip0(std::make_unique<TranslateGripWall>(0))
{
    mGrip0->addedToScene();
    mGrip1->addedToScene();
}

SceneManager::WallGrips::~WallGrips()
{
    for (TranslateGripWall* grip : {mGrip0.get(), mGrip1.get()})
    {
        GripParts::detach(*grip);
        grip->removedFromScene();
    }
    mGrip0.reset();
    mGrip1.reset();
}

void SceneManager::WallGrips::update(EEditionModeState state, float dt, int flags)
{
    dirty.get();
    mGrip1->updateApplicationEditionModeState(state, dt, flags);
    mGrip0->updateApplicationEditionModeState(state, dt, flags);
}

unsigned int SceneManager::WallGrips::dirtyBinding()
{
    // Both tabs are released before the search, so a selection without a wall leaves them hidden
    // and without a wall pointer.
    releaseTab(*mGrip1);
    releaseTab(*mGrip0);
    for (ElementEntity* entity : selectedElementEntities())
    {
        // Null entries and entities that give no wall are passed over, so the wall need not be
        // first in the selection.
        if (WallEntity* wall = entity ? entity->asWallEntity() : nullptr)
        {
            placeTab(*mGrip1, wall->gripNodeA(), *wall);
            placeTab(*mGrip0, wall->gripNodeB(), *wall);
            break;
        }
    }
    return nextRebuildCount(dirty);
}
} // namespace core
