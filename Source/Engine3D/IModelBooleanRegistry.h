#pragma once

#include <string>

namespace engine3D
{
class Mesh;
class MeshManager;

// The registry of the boolean cut volumes that catalogue models carry, kept
// by the object layer above the engine, which installs its implementation.
// The mesh manager reports every mesh it reads from a model file.
class IModelBooleanRegistry
{
public:
    virtual ~IModelBooleanRegistry() = default;

    // Called once for every mesh read from the model file at modelPath, in
    // the model's mesh order. The mesh belongs to the mesh manager.
    virtual void registerModelBooleans(MeshManager* manager, const std::string& modelPath, Mesh* mesh) = 0;

    // The installed registry (not owned; null to remove it).
    static void install(IModelBooleanRegistry* registry);
    static IModelBooleanRegistry* installed();
    // The installed registry; without one an ERROR line, the first time
    // only, says that model booleans are not registered.
    static IModelBooleanRegistry* required();
};
} // namespace engine3D
