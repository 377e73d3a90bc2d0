/*
 * Builds a mesh from a protobuf record, writes it back and makes independent copies. Each sub-mesh
 * is created with a pointer to its mesh and deleted by that mesh's destructor, so pointers from
 * getSubMesh are valid only as long as the mesh lives.
 */
#include "Engine3D/Mesh.h"

#include "Engine3D/SubMesh.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Engine3D/engine3D.pb.h"
#include "Utilities/VectorGrowth.h"

namespace engine3D
{
Mesh::Mesh(const std::string& name) : mName(name) {}

Mesh::~Mesh()
{
    for (SubMesh* subMesh : mSubMeshes)
        delete subMesh;
}

bool Mesh::load(const proto::engine3D::Mesh& record, const std::string& libraryName, const MaterialsLibrary& library)
{
    mName = record.name();
    bool loaded = true;
    utilities::reserveForAppend(mSubMeshes, size_t(record.sub_meshes_size()));
    for (const proto::engine3D::SubMesh& subMeshRecord : record.sub_meshes())
    {
        auto* subMesh = new SubMesh(this);
        // Listed before it is loaded, so that the destructor frees it even when its data is
        // refused.
        mSubMeshes.push_back(subMesh);
        // The call stands left of the && so that the remaining sub-meshes are still read after one
        // has failed.
        loaded = subMesh->load(subMeshRecord, libraryName, library) && loaded;
    }
    for (const proto::engine3D::Property& property : record.properties())
        mProperties[property.key()] = property.value();
    return loaded;
}

void Mesh::save(proto::engine3D::Mesh& record) const
{
    record.set_name(mName);
    // Adds to the record without clearing it first, so the caller should pass an empty one.
    for (const SubMesh* subMesh : mSubMeshes)
        subMesh->save(*record.add_sub_meshes());
    for (const auto& property : mProperties)
    {
        proto::engine3D::Property& entry = *record.add_properties();
        entry.set_key(property.first);
        entry.set_value(property.second);
    }
}

std::unique_ptr<Mesh> Mesh::copy() const
{
    auto result = std::make_unique<Mesh>(mName);
    result->mProperties = mProperties;
    result->mSubMeshes.reserve(mSubMeshes.size());
    // Each copy is given the new mesh as its parent, not this one.
    for (const SubMesh* subMesh : mSubMeshes)
        result->mSubMeshes.push_back(subMesh->copy(result.get()));
    return result;
}

math::AABB3 Mesh::getAABB() const
{
    math::AABB3 box;
    for (const SubMesh* subMesh : mSubMeshes)
        box.merge(subMesh->getAABB());
    return box;
}

SubMesh* Mesh::getSubMesh(const std::string& name) const
{
    for (SubMesh* subMesh : mSubMeshes)
    {
        if (subMesh->getName() == name)
            return subMesh;
    }
    return nullptr;
}
} // namespace engine3D
