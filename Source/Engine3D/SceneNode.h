#pragma once

#include "Math/AABB3.h"
#include "Math/Transform3.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/BasicVectorProperty.h"
#include "Utilities/Property.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine3D
{
class MovableObject;

// A node of the scene tree: a local transform, a parent, the child nodes it
// owns and the movable objects attached to it (not owned). Its world
// transform and the unions of its objects' local and world boxes are
// computed lazily: changing a local transform only marks what depends on it
// dirty, and each value is rebuilt when next read.
class SceneNode
{
public:
    explicit SceneNode(const std::string& name = std::string());
    // Leaves the parent, deletes the child nodes and detaches the objects
    // (last attached first).
    ~SceneNode();
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;

    // The empty string when the node has no name.
    const std::string& getName() const;
    void setName(const std::string& name);

    // Leaves the current parent (if any), then, unless newParent is null,
    // becomes newParent's last child. Setting the same parent again moves the
    // node to the end of its siblings.
    void setParent(SceneNode* newParent);
    // Makes child this node's last child, taking it out of a previous
    // parent's list first, so that a node is listed by one parent only once.
    void addChild(SceneNode* child);
    // Unlinks a child of this node; a node that is not a child is left alone.
    void removeChild(SceneNode* child);

    // Sets the object's node, appends it, then calls its onAttached. An
    // object already listed here is not added again; one attached to another
    // node is detached from it first.
    void attachObject(MovableObject* object);
    // Calls the object's onDetached, then clears its node and unlists it.
    // An object that is not listed here is left alone.
    void detachObject(MovableObject* object);

    // Each stores a changed copy of the local transform.
    void setPosition(const math::Vector3<float>& position);
    void setPositionX(float x);
    void setPositionY(float y);
    void setPositionZ(float z);
    void translate(const math::Vector3<float>& offset);
    void setRotation(const math::Quaternion& rotation);
    void lookAt(const math::Vector3<float>& eye, const math::Vector3<float>& target, const math::Vector3<float>& up);

    // Maps this node's space into the space of ancestor's parent: the local
    // transforms from ancestor down to this node, composed. ancestor must be
    // this node or one of its ancestors.
    math::Transform3 transformRelativeTo(const SceneNode* ancestor) const;
    // The point, given in the space of ancestor's parent, in this node's
    // space (the inverse of transformRelativeTo, without division by w).
    math::Vector3<float> mapFromAncestor(const math::Vector3<float>& point, const SceneNode* ancestor) const;

    // How many times any node's world-transform binding has run in this
    // process: lets the laziness of the tree be measured.
    static uint64_t worldTransformEvaluationCount();

    void emptySlot() {}
    void onWorldTransformChanged() {}
    math::Transform3 worldTransformBinding();
    math::AABB3 aabbBinding();
    math::AABB3 worldAABBBinding();

private:
    std::unique_ptr<std::string> mName;

public:
    utilities::BasicProperty<math::Transform3, SceneNode, &SceneNode::emptySlot> transform{this};
    utilities::Property<math::Transform3, SceneNode, &SceneNode::worldTransformBinding,
                        &SceneNode::onWorldTransformChanged>
        worldTransform{this};
    utilities::Property<math::AABB3, SceneNode, &SceneNode::aabbBinding, &SceneNode::emptySlot> aabb{this};
    utilities::Property<math::AABB3, SceneNode, &SceneNode::worldAABBBinding, &SceneNode::emptySlot> worldAABB{this};
    utilities::BasicProperty<SceneNode*, SceneNode, &SceneNode::emptySlot> parent{this, nullptr};
    utilities::BasicVectorProperty<std::vector<SceneNode*>, SceneNode, &SceneNode::emptySlot> children{this};
    utilities::BasicVectorProperty<std::vector<MovableObject*>, SceneNode, &SceneNode::emptySlot> movableObjects{
        this};
};
} // namespace engine3D
