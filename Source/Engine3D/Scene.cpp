#include "Engine3D/Scene.h"

namespace engine3D
{
Scene::~Scene() = default;

void Scene::setCamera(Camera*) {}

void Scene::setLightScatteringEnabled(bool) {}

void Scene::setSAOEnabled(bool) {}

void Scene::setMSAASamples(int32_t) {}
} // namespace engine3D
