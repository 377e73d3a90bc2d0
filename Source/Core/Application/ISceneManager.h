#pragma once

#include "Core/EEditionModeState.h"
#include "Math/AABB3.h"
#include "Math/PlaneClipping.h"

#include <string>
#include <vector>

namespace core
{
class Entity;

// What the application and the scene entities ask of the scene manager. The
// defaults do nothing.
class ISceneManager
{
public:
    virtual ~ISceneManager() = default;

    // The scene's frame step in the edition mode, dt seconds after the last.
    virtual void updateApplicationEditionModeState(EEditionModeState /*state*/, float /*dt*/, int /*flags*/) {}

    // Moves the texture (or material) name to the front of the recently used
    // textures.
    virtual void addRecentTexture(const std::string& /*name*/) {}
    // An entity has joined the scene, or is about to leave it.
    virtual void entityAddedToScene(Entity* /*entity*/) {}
    virtual void entityRemovedFromScene(Entity* /*entity*/) {}

    // The height of the wall translate grip, in metres; 0 while it is hidden.
    virtual float wallTranslateGripHeight() const { return 0.0f; }

    // Appends to the two lists the convex volumes that the roofs of the
    // current storey whose boxes meet the box cut out of a wall (toRemove)
    // and keep of it (toKeep). isGable cuts the box horizontally, isFree
    // includes the low objects, hasCommandGroup adds the side volumes.
    virtual void computeRoofClipVolumes(const math::AABB3& /*box*/, bool /*isGable*/, bool /*isFree*/,
                                        bool /*hasCommandGroup*/, std::vector<math::ConvexVolume>& /*toRemove*/,
                                        std::vector<math::ConvexVolume>& /*toKeep*/)
    {
    }
};
} // namespace core
