/*
 * Pairs a piece of a mesh's geometry with the material it is drawn with and carries that pair
 * between CPU arrays, protobuf records and duplicates. The geometry itself lives in a VertexData
 * that the sub-mesh owns: two constructors, load and copy create and fill one, while save, getAABB
 * and appendTriangles forward to it when it is there. The material is shared, so a copy points at
 * the same object as its source. The mesh is a plain back pointer that is stored and never deleted
 * here.
 */
#include "Engine3D/SubMesh.h"

#include "Engine3D/VertexFormat.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialsLibrary.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/engine3D.pb.h"
#include "Utilities/Log.h"

namespace engine3D
{
SubMesh::SubMesh(Mesh* mesh) : mMesh(mesh) {}

SubMesh::SubMesh(Mesh* mesh, const std::string& name, const std::shared_ptr<Material>& material, uint32_t mask,
                 int32_t mode, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
                 const uint16_t* indices)
    : mName(name), mMesh(mesh), mMaterial(material),
      mVertexData(std::make_unique<VertexData>(mask, mode, kBufferUsageStaticDraw, true, false))
{
    mVertexData->setData(vertexCount, vertices, indexCount, indices);
}

SubMesh::SubMesh(Mesh* mesh, const std::string& name, const std::shared_ptr<Material>& material, uint32_t mask,
                 int32_t mode, uint32_t vertexCount, const void* vertices)
    : mName(name), mMesh(mesh), mMaterial(material),
      mVertexData(std::make_unique<VertexData>(mask, mode, kBufferUsageStaticDraw, true, false))
{
    mVertexData->setVertices(vertexCount, vertices);
}

// Defined here because the header merely forward-declares VertexData, and the unique_ptr needs the
// complete type to delete it.
SubMesh::~SubMesh() = default;

SubMesh* SubMesh::copy(Mesh* mesh) const
{
    // Returned as a raw pointer: the caller takes ownership.
    auto* result = new SubMesh(mesh);
    result->mName = mName;
    result->mMaterial = mMaterial;
    if (!mVertexData)
        return result;
    const VertexData& source = *mVertexData;
    result->mVertexData = std::make_unique<VertexData>(source.getFormat().getMask(), source.getMode(),
                                                       source.getUsage(), source.hasGL(), false);
    result->mVertexData->setAutoUniformFlags(source.getAutoUniformFlags());
    const uint16_t* indices = source.getIndexArray();
    // Missing arrays matter when their count says there is data. With 24 vertices, 36 indices and
    // no index array the copy stays empty; with 24 vertices and 0 indices a null index array is
    // accepted.
    if (source.getVertexCount() != 0 && (!source.getVertices() || (source.getIndexCount() != 0 && !indices)))
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                       "Sub mesh \"%s\": its vertex data kept no CPU copy, the copy is empty", mName.c_str());
        // The result is still usable: it has the name, the material and a VertexData with the
        // source's format and mode, just no vertices.
        return result;
    }
    result->mVertexData->setData(source.getVertexCount(), source.getVertices(), source.getIndexCount(), indices);
    return result;
}

bool SubMesh::load(const proto::engine3D::SubMesh& record, const std::string& libraryName,
                   const MaterialsLibrary& library)
{
    mName = record.name();
    mMaterial = library.getMaterial(MaterialsLibrary::getMaterialName(libraryName, record.default_material()));
    // A missing material does not fail the load; the return value depends on the vertex data
    // alone.
    if (!mMaterial)
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Can't load material \"%s\" of mesh \"%s\"",
                       record.default_material().c_str(), mMesh ? mMesh->getName().c_str() : "");
    // A normal map in slot 1 stays whatever the render options: the shared
    // material may serve later with normal maps on, and the lighting variant
    // decides whether it is sampled.
    mVertexData = std::make_unique<VertexData>(0u, 0, kBufferUsageStaticDraw, true, false);
    // By now the name, material and previous vertex data are already replaced, so a refused record
    // does not bring the old geometry back.
    return mVertexData->load(record.vertexdata());
}

void SubMesh::save(proto::engine3D::SubMesh& record) const
{
    record.set_name(mName);
    record.set_default_material(mMaterial ? mMaterial->getName() : std::string());
    // Calling mutable_vertexdata creates the sub-message, so it is left alone when there is
    // nothing to store.
    if (mVertexData)
        mVertexData->save(*record.mutable_vertexdata());
}

math::AABB3 SubMesh::getAABB() const
{
    return mVertexData ? mVertexData->getAABB() : math::AABB3();
}

void SubMesh::appendTriangles(std::vector<math::Vector3<float>>& points) const
{
    if (mVertexData)
        mVertexData->appendTriangles(points);
}
} // namespace engine3D
