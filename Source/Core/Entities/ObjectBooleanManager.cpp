/*
 * Turns the boolean meshes of loaded models into cut volumes and hands out copies of them by type
 * name. A first request for a model loads it, the load reports its meshes back through
 * registerModelBooleans, and the request then reads what was filed. Both sides meet in one map
 * keyed by model path, so they must use the same spelling of it.
 */
#include "Core/Entities/ObjectBooleanManager.h"

#include "Core/Entities/Entity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/MeshManager.h"
#include "Engine3D/SubMesh.h"
#include "Utilities/Log.h"

namespace core
{
namespace
{
ObjectBooleanManager* gObjectBooleanManager = nullptr;

// The volume type that a boolean mesh kind gives.
Boolean3D::Type volumeType(int kind)
{
    // Kinds without a case, such as 1, 2 and 7, become openings.
    switch (kind)
    {
    case 3:
        return Boolean3D::Ceiling;
    case 4:
        return Boolean3D::Floor;
    case 5:
        return Boolean3D::Rooftop;
    case 6:
        return Boolean3D::Roof;
    default:
        return Boolean3D::Opening;
    }
}

// Openings, ceilings and floors are announced per sub-mesh; roof shapes are not.
void logSubMeshFound(int kind)
{
    switch (kind)
    {
    case 3:
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "2 Sub mesh founded");
        break;
    case 4:
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "3 Sub mesh founded");
        break;
    case 5:
    case 6:
        break;
    default:
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "1 Sub mesh founded");
        break;
    }
}
} // namespace

ObjectBooleanManager::ObjectBooleanManager()
{
    gObjectBooleanManager = this;
}

ObjectBooleanManager::~ObjectBooleanManager()
{
    // Destroying an older instance must not clear the pointer that a newer one has taken over.
    if (gObjectBooleanManager == this)
        gObjectBooleanManager = nullptr;
}

ObjectBooleanManager* ObjectBooleanManager::instance()
{
    return gObjectBooleanManager;
}

const ObjectBooleanManager::BooleanList& ObjectBooleanManager::getBooleans(const std::string& modelPath)
{
    // Map entries don't move, so the returned reference stays valid and shows volumes registered
    // later.
    return mBooleansByModel[modelPath].volumes;
}

int ObjectBooleanManager::getBooleanKind(const engine3D::Mesh& mesh)
{
    const int kind = Entity::meshPartKind(mesh.getName());
    return Entity::isBooleanPartKind(kind) ? kind : 0;
}

void ObjectBooleanManager::registerModelBooleans(engine3D::MeshManager*, const std::string& modelPath,
                                                 engine3D::Mesh* mesh)
{
    // Taken before the null check, so even a report without a mesh creates the path's entry.
    ModelBooleans& entry = mBooleansByModel[modelPath];
    if (!mesh)
        return;
    const int kind = getBooleanKind(*mesh);
    if (kind == 0)
        return;
    // The name is recorded before any volume is built, so a second mesh of the same name within
    // one model is skipped too.
    if (!entry.registeredMeshes.insert(mesh->getName()).second)
        return;
    const Boolean3D::Type type = volumeType(kind);
    std::vector<math::Vector3<float>> corners;
    for (const engine3D::SubMesh* subMesh : mesh->getSubMeshes())
    {
        logSubMeshFound(kind);
        // The buffer is shared by all sub-meshes; without this, each volume would also contain the
        // triangles of those before it.
        corners.clear();
        subMesh->appendTriangles(corners);
        entry.volumes.emplace_back(mesh->getName(), type, corners);
    }
}

std::vector<arch::CutVolume> ObjectBooleanManager::cutVolumes(const std::string& typeName) const
{
    const std::string path = ObjectEntity::getModelPath(typeName);
    if (!mLoadedModels.count(path) && engine3D::MeshManager::getInstance())
    {
        // Marked before loading, so a model that yields nothing is not loaded again on every call.
        // Without a mesh manager the path stays unmarked, and a later call tries again.
        mLoadedModels.insert(path);
        // Loading reports the model's boolean meshes back to this registry.
        std::vector<engine3D::Mesh*> meshes;
        ObjectEntity::loadModelMeshes(typeName, meshes);
    }
    std::vector<arch::CutVolume> volumes;
    // Searched only after the load, which may have just created the entry.
    const auto found = mBooleansByModel.find(path);
    if (found == mBooleansByModel.end())
        return volumes;
    volumes.reserve(found->second.volumes.size());
    for (const Boolean3D& boolean : found->second.volumes)
    {
        volumes.emplace_back();
        arch::CutVolume& volume = volumes.back();
        volume.name = boolean.name;
        volume.type = static_cast<int>(boolean.type);
        volume.polygons.assign(boolean.polygons3D.begin(), boolean.polygons3D.end());
        volume.plane = boolean.plane;
        // An opening's outline lies in its wall's plane (x, z): it has no
        // footprint in the plan.
        if (boolean.type != Boolean3D::Opening)
            volume.footprint = boolean.multiPolygon2D;
    }
    return volumes;
}
} // namespace core
