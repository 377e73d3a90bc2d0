#pragma once

#include "Engine3D/MovableObject.h"

namespace engine3D
{
class Renderable;
class Scene;

// The background of the 3D view as the day-time simulation drives it: five
// renderables (sky, ground, stars, sun dome, sun disk), each with its own
// material, hung on a scene node as one movable object. The simulation writes
// their materials' values and their matrices whenever the sun moves.
//
// A renderable or its material may be missing when the dome could not be
// built whole; callers skip what is missing.
class ISkyDome : public MovableObject
{
public:
    // "SkyDome::Sky", "SkyDome::Ground", "SkyDome::Stars", "SkyDome::SunDome"
    // and "SkyDome::SunDisk".
    virtual Renderable* getSky() const = 0;
    virtual Renderable* getGround() const = 0;
    virtual Renderable* getStars() const = 0;
    virtual Renderable* getSunDome() const = 0;
    virtual Renderable* getSunDisk() const = 0;

    // Gives the five renderables to the scene (null takes them out of it).
    virtual void setScene(Scene* scene) = 0;
    virtual void setVisible(bool visible) = 0;
};
} // namespace engine3D
