/*
 * Ties a scene node and an adopted entity together in lifetime and visibility; until adoptEntity
 * runs there is no entity, so isVisible returns false and visibleDirtyBinding has nothing to show
 * or hide.
 */
#include "Core/Scene/GripHandle.h"

#include "Core/Entities/Entity.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Scene/GripParts.h"
#include "Engine3D/SceneNode.h"

namespace core
{
GripHandle::GripHandle(IObjectGrips* owner) : mOwner(owner), mSceneNode(std::make_unique<engine3D::SceneNode>())
{
}

GripHandle::~GripHandle()
{
    // The node goes first, while the entity attached to it still exists.
    mSceneNode.reset();
    if (mEntity)
        mEntity->removedFromScene();
    mEntity.reset();
}

void GripHandle::adoptEntity(Entity* entity)
{
    mEntity.reset(entity);
    mEntity->addedToScene();
    mSceneNode->attachObject(mEntity.get());
}

void GripHandle::attachTo(engine3D::SceneNode* parent)
{
    mSceneNode->setParent(parent);
}

void GripHandle::detachFrom(engine3D::SceneNode* parent)
{
    if (parent)
        parent->removeChild(mSceneNode.get());
}

bool GripHandle::isVisible() const
{
    return mEntity && mEntity->isVisible();
}

unsigned int GripHandle::visibleDirtyBinding()
{
    const bool shown = GripParts::isShown(mVisible.get());
    // The qualified call runs Entity's own version, bypassing any override.
    if (mEntity)
        mEntity->Entity::setSubEntitiesVisible(shown);
    return nextRebuildCount(visibleDirty);
}
} // namespace core
