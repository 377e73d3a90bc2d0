#pragma once

#include "Architecture/CutVolumeSource.h"
#include "Core/Entities/Boolean3D.h"
#include "Engine3D/IModelBooleanRegistry.h"

#include <deque>
#include <map>
#include <set>
#include <string>

namespace engine3D
{
class Mesh;
class MeshManager;
} // namespace engine3D

namespace core
{
// The process-wide store of the cut volumes of every catalogue model loaded
// so far. The mesh manager reports each mesh it reads from a model file; the
// boolean meshes among them, recognised by name, give one volume per
// sub-mesh, filed under the model file's path. The application owns the one
// instance and installs it as the engine's boolean registry; the sites hand
// it to their models as the source of the catalogue models' cut volumes.
class ObjectBooleanManager : public engine3D::IModelBooleanRegistry, public arch::CutVolumeSource
{
public:
    // A deque: a volume keeps its address while later volumes are appended.
    using BooleanList = std::deque<Boolean3D>;

    // Becomes the instance.
    ObjectBooleanManager();
    ~ObjectBooleanManager() override;
    ObjectBooleanManager(const ObjectBooleanManager&) = delete;
    ObjectBooleanManager& operator=(const ObjectBooleanManager&) = delete;

    // Null before construction and after destruction.
    static ObjectBooleanManager* instance();

    // The volumes filed under the model path (byte-exact), in registration
    // order. A path not seen yet gets an empty entry, which a later
    // registration fills.
    const BooleanList& getBooleans(const std::string& modelPath);

    // 1 to 7 for the boolean meshes (by name, as the scene entities classify
    // model parts), 0 for any other mesh.
    static int getBooleanKind(const engine3D::Mesh& mesh);

    // Files one volume per sub-mesh of a boolean mesh. The same model read
    // again (another cache group of the mesh manager reports its meshes
    // again) adds nothing: a boolean mesh whose name has already given the
    // path its volumes is skipped, so no cut is doubled.
    void registerModelBooleans(engine3D::MeshManager* manager, const std::string& modelPath,
                               engine3D::Mesh* mesh) override;

    // The volumes of the catalogue model of the type name as the model sees
    // them (faces and footprint in model space, same type numbers). A model
    // not asked for before is loaded through the mesh manager first, so that
    // a first read does not answer an empty list for a model not loaded yet.
    std::vector<arch::CutVolume> cutVolumes(const std::string& typeName) const override;

private:
    struct ModelBooleans
    {
        BooleanList volumes;
        std::set<std::string> registeredMeshes;
    };

    std::map<std::string, ModelBooleans> mBooleansByModel;
    // The model paths cutVolumes has loaded.
    mutable std::set<std::string> mLoadedModels;
};
} // namespace core
