/*
 * Links an object to its scene node, sub-entity and parent, and derives its world transform and
 * world box from those links. Attaching and detaching go through the node, while the two binding
 * methods compute the derived values, the box using the transform.
 */
#include "Engine3D/MovableObject.h"

#include "Engine3D/ISubEntity.h"
#include "Engine3D/SceneNode.h"

namespace engine3D
{
MovableObject::MovableObject() = default;

MovableObject::~MovableObject()
{
    // Without this the node would keep a pointer to a destroyed object.
    if (SceneNode* node = sceneNode.value())
        node->detachObject(this);
}

void MovableObject::onAttached(SceneNode*) {}

void MovableObject::onDetached(SceneNode*) {}

void MovableObject::setSceneNode(SceneNode* node)
{
    if (SceneNode* current = sceneNode.value())
        current->detachObject(this);
    if (node)
        node->attachObject(this);
}

void MovableObject::setSubEntity(ISubEntity* value)
{
    subEntity.set(value);
}

void MovableObject::setParent(MovableObject* value)
{
    parent.set(value);
}

void MovableObject::setAABB(const math::AABB3& box)
{
    aabb.set(box);
}

void MovableObject::expandAABB(const math::AABB3& box)
{
    math::AABB3 widened = aabb.value();
    widened.merge(box);
    aabb.set(widened);
}

math::AABB3 MovableObject::worldAABBBinding()
{
    math::AABB3 box = aabb.get();
    box.transform(worldTransform.get());
    return box;
}

math::Transform3 MovableObject::worldTransformBinding()
{
    // The first source that applies wins, so this flag overrides even an attached node.
    if (!inheritTransform.get())
        return transform.get();
    if (const SceneNode* node = sceneNode.get())
        return node->worldTransform.get();
    if (const ISubEntity* part = subEntity.get())
    {
        const MovableObject* entity = part->owningObject();
        // An owner that is null or has no node does not end the search: the parent is tried next.
        if (const SceneNode* node = entity ? entity->sceneNode.get() : nullptr)
            return node->worldTransform.get() * part->subEntityTransform();
    }
    if (const MovableObject* owner = parent.get())
    {
        // Only the parent's own node counts; a parent placed by other means passes nothing on.
        if (const SceneNode* node = owner->sceneNode.get())
            return node->worldTransform.get();
    }
    return math::Transform3();
}
} // namespace engine3D
