/*
 * Keeps a tree of transform nodes and their attached objects, changing both ends of a link
 * together: setParent handles a node and its parent's child list, attachObject and detachObject an
 * object and its node. addChild, removeChild and the destructor all go through setParent. The
 * setters store a new local transform, and the bindings at the end rebuild the world transform and
 * boxes from the parent and the attached objects when these are read.
 */
#include "Engine3D/SceneNode.h"

#include "Engine3D/MovableObject.h"
#include "Math/Matrix4.h"
#include "Utilities/Log.h"

#include <algorithm>

namespace engine3D
{
namespace
{
uint64_t gWorldTransformEvaluations = 0;

bool lists(const std::vector<MovableObject*>& objects, const MovableObject* object)
{
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}
} // namespace

SceneNode::SceneNode(const std::string& name)
{
    setName(name);
}

SceneNode::~SceneNode()
{
    mName.reset();
    setParent(nullptr);
    // Each child's destructor takes it out of this list.
    while (!children.value().empty())
        delete children.value().front();
    while (!movableObjects.value().empty())
        detachObject(movableObjects.value().back());
}

const std::string& SceneNode::getName() const
{
    // Lets an unnamed node return a reference too. A reference to a real name ends with mName,
    // when an empty name is set or the node is destroyed.
    static const std::string empty;
    return mName ? *mName : empty;
}

void SceneNode::setName(const std::string& name)
{
    if (name.empty())
    {
        mName.reset();
        return;
    }
    if (!mName)
        mName = std::make_unique<std::string>();
    if (mName.get() != &name)
        *mName = name;
}

void SceneNode::setParent(SceneNode* newParent)
{
    if (SceneNode* oldParent = parent.value())
    {
        parent.set(nullptr);
        oldParent->children.erase(this);
    }
    if (!newParent)
        return;
    parent.set(newParent);
    newParent->children.modify([this](std::vector<SceneNode*>& list) { list.push_back(this); });
}

void SceneNode::addChild(SceneNode* child)
{
    child->setParent(this);
}

void SceneNode::removeChild(SceneNode* child)
{
    const std::vector<SceneNode*>& list = children.value();
    // setParent(nullptr) would unlink the child from whatever parent it has, so a child of another
    // node has to be turned away here.
    if (std::find(list.begin(), list.end(), child) == list.end())
        return;
    child->setParent(nullptr);
}

void SceneNode::attachObject(MovableObject* object)
{
    // A second entry of the same object would outlive it: the object's
    // destructor detaches once, and this node's destructor would later call
    // onDetached through the dangling entry.
    if (lists(movableObjects.value(), object))
        return;
    SceneNode* previous = object->sceneNode.value();
    if (previous && previous != this)
        previous->detachObject(object);
    // Node and list are both set before onAttached runs, so the object can already use its place
    // in the tree.
    object->sceneNode.set(this);
    movableObjects.modify([object](std::vector<MovableObject*>& list) { list.push_back(object); });
    object->onAttached(this);
}

void SceneNode::detachObject(MovableObject* object)
{
    if (!lists(movableObjects.value(), object))
        return;
    // Runs first, while the object still has its node and is still listed.
    object->onDetached(this);
    object->sceneNode.set(nullptr);
    movableObjects.erase(object);
}

void SceneNode::setPosition(const math::Vector3<float>& position)
{
    math::Transform3 copy = transform.value();
    copy.position = position;
    transform.set(copy);
}

void SceneNode::setPositionX(float x)
{
    math::Transform3 copy = transform.value();
    copy.position.x = x;
    transform.set(copy);
}

void SceneNode::setPositionY(float y)
{
    math::Transform3 copy = transform.value();
    copy.position.y = y;
    transform.set(copy);
}

void SceneNode::setPositionZ(float z)
{
    math::Transform3 copy = transform.value();
    copy.position.z = z;
    transform.set(copy);
}

void SceneNode::translate(const math::Vector3<float>& offset)
{
    // The offset is added in the parent's space, not turned by this node's rotation: position (1,
    // 0, 0) and offset (0, 2, 0) give (1, 2, 0).
    setPosition(transform.value().position + offset);
}

void SceneNode::setRotation(const math::Quaternion& rotation)
{
    math::Transform3 copy = transform.value();
    copy.rotation = rotation;
    transform.set(copy);
}

void SceneNode::lookAt(const math::Vector3<float>& eye, const math::Vector3<float>& target,
                       const math::Vector3<float>& up)
{
    math::Transform3 copy = transform.value();
    copy.lookAt(eye, target, up);
    transform.set(copy);
}

math::Transform3 SceneNode::transformRelativeTo(const SceneNode* ancestor) const
{
    if (this == ancestor)
        return transform.get();
    const SceneNode* up = parent.get();
    if (!up)
    {
        // Not an ancestor: the walk ended at the root. Answer relative to the
        // root's parent space rather than following a null parent.
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "transformRelativeTo: node '%s' is not an ancestor of '%s'\n",
                       ancestor ? ancestor->getName().c_str() : "(null)", getName().c_str());
        return transform.get();
    }
    // The outer transform goes on the left. With unrotated, unscaled nodes at x = 1 (ancestor), 2
    // and 3 (this node), this node's origin maps to x = 6.
    return up->transformRelativeTo(ancestor) * transform.get();
}

math::Vector3<float> SceneNode::mapFromAncestor(const math::Vector3<float>& point, const SceneNode* ancestor) const
{
    if (this == ancestor)
        return point;
    return transformRelativeTo(ancestor).toMatrix().inverse(0.0f).transformPoint(point);
}

uint64_t SceneNode::worldTransformEvaluationCount()
{
    return gWorldTransformEvaluations;
}

math::Transform3 SceneNode::worldTransformBinding()
{
    ++gWorldTransformEvaluations;
    // Reading the parent's world transform runs the parent's binding first if that is dirty, so
    // one read brings the whole dirty chain above this node up to date.
    if (const SceneNode* up = parent.get())
        return up->worldTransform.get() * transform.get();
    return transform.get();
}

math::AABB3 SceneNode::aabbBinding()
{
    // Only objects attached to this very node count, not those of child nodes; without objects the
    // result is the default box.
    math::AABB3 result;
    for (const MovableObject* object : movableObjects.get())
        result.merge(object->aabb.get());
    return result;
}

math::AABB3 SceneNode::worldAABBBinding()
{
    math::AABB3 result;
    for (const MovableObject* object : movableObjects.get())
        result.merge(object->worldAABB.get());
    return result;
}
} // namespace engine3D
