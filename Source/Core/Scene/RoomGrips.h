#pragma once

#include "Core/EEditionModeState.h"
#include "Core/Scene/SceneManager.h"
#include "Utilities/Property.h"

#include <memory>

namespace engine3D
{
class SceneNode;
}

namespace core
{
class TranslateGrip;

// The move handle of a selected room: a square below the room's label in the
// plan, on the room's contour centroid elsewhere, at the floor altitude. It
// hides while the user holds it. The set owns the handle (kind move grip) and
// the unnamed node under the scene root that carries it.
class SceneManager::RoomGrips
{
public:
    // Half the side of the handle's square.
    static constexpr float kHalfSide = 70.0f;

    // Makes the node (under the root when there is one) and the hidden
    // handle on it, and tells the handle it joined the scene.
    explicit RoomGrips(engine3D::SceneNode* root);
    // Tells the handle it left the scene, deletes it, then the node.
    ~RoomGrips();
    RoomGrips(const RoomGrips&) = delete;
    RoomGrips& operator=(const RoomGrips&) = delete;

    // The frame step: places the handle when something it depends on
    // changed, then runs the handle's own step.
    void update(EEditionModeState state, float dt, int flags);

    TranslateGrip& grip() const { return *mGrip; }
    engine3D::SceneNode& node() const { return *mNode; }

    unsigned int dirtyBinding();
    void emptySlot() {}

private:
    std::unique_ptr<engine3D::SceneNode> mNode;
    std::unique_ptr<TranslateGrip> mGrip;

public:
    utilities::Property<unsigned int, RoomGrips, &RoomGrips::dirtyBinding, &RoomGrips::emptySlot> dirty{this};
};
} // namespace core
