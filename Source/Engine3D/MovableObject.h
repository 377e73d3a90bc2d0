#pragma once

#include "Math/AABB3.h"
#include "Math/Transform3.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"

namespace engine3D
{
class ISubEntity;
class SceneNode;

// The base of everything that can be placed in the scene. Its world
// transform comes from what it is attached to: its own scene node, the node
// of the entity owning its sub-entity, or the node of its parent object;
// with inheritTransform cleared it stands alone with its own transform.
class MovableObject
{
public:
    MovableObject();
    // Detaches from the node, if any. By then a subclass is gone, so only the
    // base onDetached runs: a subclass whose own hook must run detaches in
    // its own destructor.
    virtual ~MovableObject();
    MovableObject(const MovableObject&) = delete;
    MovableObject& operator=(const MovableObject&) = delete;

    // Resets what the object holds; nothing here.
    virtual void clear() {}
    // Called by SceneNode::attachObject once the object is in the node's list.
    virtual void onAttached(SceneNode* node);
    // Called by SceneNode::detachObject before the object leaves the node's list.
    virtual void onDetached(SceneNode* node);

    // Detaches from the current node, then attaches to node unless it is null;
    // the same node again moves the object to the end of its list and runs
    // both hooks.
    void setSceneNode(SceneNode* node);
    void setSubEntity(ISubEntity* subEntity);
    void setParent(MovableObject* parent);
    void setAABB(const math::AABB3& box);
    // Widens the local box to include box.
    void expandAABB(const math::AABB3& box);

    void emptySlot() {}
    void onWorldAABBChanged() {}
    math::AABB3 worldAABBBinding();
    math::Transform3 worldTransformBinding();

    utilities::BasicProperty<SceneNode*, MovableObject, &MovableObject::emptySlot> sceneNode{this, nullptr};
    utilities::BasicProperty<ISubEntity*, MovableObject, &MovableObject::emptySlot> subEntity{this, nullptr};
    utilities::BasicProperty<MovableObject*, MovableObject, &MovableObject::emptySlot> parent{this, nullptr};
    // The object's own box, in its local space.
    utilities::BasicProperty<math::AABB3, MovableObject, &MovableObject::emptySlot> aabb{this};
    utilities::Property<math::AABB3, MovableObject, &MovableObject::worldAABBBinding,
                        &MovableObject::onWorldAABBChanged>
        worldAABB{this};
    utilities::Property<math::Transform3, MovableObject, &MovableObject::worldTransformBinding,
                        &MovableObject::emptySlot>
        worldTransform{this};
    utilities::BasicProperty<bool, MovableObject, &MovableObject::emptySlot> inheritTransform{this, true};
    // Used as the world transform only while inheritTransform is false.
    utilities::BasicProperty<math::Transform3, MovableObject, &MovableObject::emptySlot> transform{this};
};
} // namespace engine3D
