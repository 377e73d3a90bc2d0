#pragma once

#include "Core/EEditionModeState.h"

#include <string>

namespace engine3D
{
class Light;
}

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

    // The move handle of the selected objects, or null.
    virtual Entity* objectTranslateGrip() const { return nullptr; }
    // The light that casts the scene's shadows, or null.
    virtual engine3D::Light* mainLight() const { return nullptr; }
};
} // namespace core
