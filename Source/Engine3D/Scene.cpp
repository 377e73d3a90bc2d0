/*
 * The base scene ignores camera, effect and sample settings, which subclasses may override, and
 * stores the clear colour unclamped.
 */
#include "Engine3D/Scene.h"

namespace engine3D
{
Scene::~Scene() = default;

void Scene::setCamera(Camera*) {}

void Scene::setLightScatteringEnabled(bool) {}

void Scene::setSAOEnabled(bool) {}

void Scene::setMSAASamples(int32_t) {}

void Scene::setClearColor(float red, float green, float blue, float alpha)
{
    mClearColor[0] = red;
    mClearColor[1] = green;
    mClearColor[2] = blue;
    mClearColor[3] = alpha;
}
} // namespace engine3D
