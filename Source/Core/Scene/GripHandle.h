#pragma once

#include "Core/EEditionModeState.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"

#include <memory>

namespace engine3D
{
class SceneNode;
}

namespace core
{
class Entity;
class IObjectGrips;

// The common part of the rotate and scale handles: an unnamed scene node
// carrying a small pickable entity of kind grip, which the handle owns, and
// the visibility its owner asks for. The handle reports its drags to the
// object grips given at construction; without them nothing is reported, and
// the handle still keeps its own drag state.
//
// The owner calls update each frame. It deletes the handle before the parent
// node the handle is attached to, or detaches it first: a node deletes its
// child nodes.
class GripHandle
{
public:
    // Deletes the node (which detaches the entity and leaves its parent),
    // tells the entity it left the scene, then deletes it.
    virtual ~GripHandle();
    GripHandle(const GripHandle&) = delete;
    GripHandle& operator=(const GripHandle&) = delete;

    // The per-frame step, with the arguments of the entities' one.
    virtual void update(EEditionModeState state, float dt, int flags) = 0;

    // Makes the handle's node the parent's last child.
    void attachTo(engine3D::SceneNode* parent);
    // Takes the handle's node out of the parent's children; a node that is
    // not the parent's child is left where it is.
    void detachFrom(engine3D::SceneNode* parent);
    // Whether the owner wants the handle shown; readers are told only of a
    // change. A scene capture hides the handle whatever this says.
    void setVisible(bool on) { mVisible.set(on); }
    bool wantsVisible() const { return mVisible.value(); }
    // True when some part of the entity is shown (read with dependency
    // recording).
    bool isVisible() const;

    engine3D::SceneNode* sceneNode() const { return mSceneNode.get(); }
    Entity* entity() const { return mEntity.get(); }
    IObjectGrips* owner() const { return mOwner; }

    void emptySlot() {}
    // Shows the entity's parts while the owner wants the handle and no
    // capture runs.
    unsigned int visibleDirtyBinding();

protected:
    explicit GripHandle(IObjectGrips* owner);
    // Takes the entity, tells it it joined the scene and attaches it to the
    // handle's node.
    void adoptEntity(Entity* entity);

private:
    IObjectGrips* mOwner;
    std::unique_ptr<engine3D::SceneNode> mSceneNode;
    std::unique_ptr<Entity> mEntity;
    utilities::BasicProperty<bool, GripHandle, &GripHandle::emptySlot> mVisible{this, false};

public:
    utilities::Property<unsigned int, GripHandle, &GripHandle::visibleDirtyBinding, &GripHandle::emptySlot>
        visibleDirty{this};
};
} // namespace core
