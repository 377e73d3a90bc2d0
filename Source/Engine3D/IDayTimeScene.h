#pragma once

#include "Math/Vector3.h"

namespace engine3D
{
class Light;
class Scene;
class SceneNode;

// What the day-time simulation needs of the scene it lights: the scene its
// sky dome registers with, the root node it hangs the dome under, the sun
// light it places, the ambient colour it sets, and whether the scene lights
// itself with its fixed impostor sun instead (then the simulation leaves
// everything as it is).
class IDayTimeScene
{
public:
    virtual ~IDayTimeScene() = default;

    virtual Scene* getScene() = 0;
    virtual SceneNode* getRootNode() = 0;
    // The day-time sun (not the impostor); null when the scene has none.
    virtual Light* getSunLight() = 0;
    virtual void setAmbientColor(const math::Vector3<float>& color) = 0;
    virtual bool getUseImpostorSun() const = 0;
};
} // namespace engine3D
