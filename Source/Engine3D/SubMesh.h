#pragma once

#include "Math/AABB3.h"
#include "Math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace proto::engine3D
{
class SubMesh;
}

namespace engine3D
{
class Material;
class MaterialsLibrary;
class Mesh;
class VertexData;

// One part of a mesh drawn with one material: its vertex data (owned) and a
// shared material, possibly none.
class SubMesh
{
public:
    // Empty name, no material and no vertex data; load fills it.
    explicit SubMesh(Mesh* mesh);
    // A sub-mesh of its own from CPU arrays (static GL buffers, own indices),
    // as made from a cached one for an object that changes it.
    SubMesh(Mesh* mesh, const std::string& name, const std::shared_ptr<Material>& material, uint32_t mask,
            int32_t mode, uint32_t vertexCount, const void* vertices, uint32_t indexCount, const uint16_t* indices);
    // The same with the indices 0 .. vertexCount - 1.
    SubMesh(Mesh* mesh, const std::string& name, const std::shared_ptr<Material>& material, uint32_t mask,
            int32_t mode, uint32_t vertexCount, const void* vertices);
    ~SubMesh();
    SubMesh(const SubMesh&) = delete;
    // A new sub-mesh of the mesh with this name and material and a copy of
    // this vertex data's CPU arrays in vertex data of its own. Vertex data
    // whose CPU arrays were freed gives an empty copy, with a WARNING.
    SubMesh* copy(Mesh* mesh) const;
    SubMesh& operator=(const SubMesh&) = delete;

    // Takes the name, the library's material of "<library name>___<material
    // name>" (an INFO line when it has none) and the vertex data. False when
    // the vertex data was refused (it then holds nothing).
    bool load(const proto::engine3D::SubMesh& record, const std::string& libraryName,
              const MaterialsLibrary& library);
    void save(proto::engine3D::SubMesh& record) const;

    const std::string& getName() const { return mName; }
    Mesh* getMesh() const { return mMesh; }
    std::shared_ptr<Material> getMaterial() const { return mMaterial; }
    void setMaterial(const std::shared_ptr<Material>& material) { mMaterial = material; }
    VertexData* getVertexData() const { return mVertexData.get(); }

    // The box of the vertex data (reset without one).
    math::AABB3 getAABB() const;
    // Appends the corner positions of every triangle, in index order.
    void appendTriangles(std::vector<math::Vector3<float>>& points) const;

private:
    std::string mName;
    Mesh* mMesh = nullptr;
    std::shared_ptr<Material> mMaterial;
    std::unique_ptr<VertexData> mVertexData;
};
} // namespace engine3D
