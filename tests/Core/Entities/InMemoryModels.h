#pragma once

// The in-memory catalogue models of the entity tests, free of the test
// framework so that the benchmarks serve their models the same way.

#include "Engine3D/IMeshFileHandler.h"
#include "Engine3D/MaterialsLibrary.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/VertexFormat.h"
#include "Engine3D/engine3D.pb.h"
#include "Math/AABB3.h"
#include "Utilities/PathUtils.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace objecttest
{
// Appends a sub-mesh of the name: positions only, indexed triangles, no
// material.
inline void addPositionSubMesh(proto::engine3D::Mesh& record, const std::string& name,
                               const std::vector<float>& vertices, const std::vector<uint16_t>& indices,
                               const math::AABB3& box)
{
    constexpr uint32_t kPositionOnly = 0x2;
    proto::engine3D::SubMesh& subMesh = *record.add_sub_meshes();
    subMesh.set_name(name);
    subMesh.set_default_material("none");
    proto::engine3D::VertexData& data = *subMesh.mutable_vertexdata();
    data.set_layout_attributes_mask(kPositionOnly);
    data.set_vertex_buffer(
        std::string(reinterpret_cast<const char*>(vertices.data()), vertices.size() * sizeof(float)));
    data.set_indice_buffer(
        std::string(reinterpret_cast<const char*>(indices.data()), indices.size() * sizeof(uint16_t)));
    data.set_gl_vertex_mode(engine3D::kPrimitiveModeTriangles);
    data.set_auto_uniform_flags(0);
    data.set_vertex_buffer_shared(false);
    box.toMessage(*data.mutable_aabb());
}

// The record of a mesh of the name with one sub-mesh per triangle list (three
// corners per triangle), positions only, no material; the sub-meshes are all
// named "pan", or "part0", "part1", ... when numbered.
inline proto::engine3D::Mesh triangleMeshRecord(const std::string& name,
                                                const std::vector<std::vector<math::Vector3<float>>>& subMeshes,
                                                bool numbered)
{
    proto::engine3D::Mesh record;
    record.set_name(name);
    for (const std::vector<math::Vector3<float>>& corners : subMeshes)
    {
        const std::string partName =
            numbered ? "part" + std::to_string(record.sub_meshes_size()) : std::string("pan");
        std::vector<float> vertices;
        std::vector<uint16_t> indices;
        math::AABB3 box;
        for (const math::Vector3<float>& corner : corners)
        {
            indices.push_back(static_cast<uint16_t>(indices.size()));
            vertices.insert(vertices.end(), {corner.x, corner.y, corner.z});
            box.merge(corner);
        }
        addPositionSubMesh(record, partName, vertices, indices, box);
    }
    return record;
}

// Serves catalogue models made in memory in place of their ".mod" files, by
// the catalogue id the path names. Like the mesh manager's cache it keeps
// the meshes and hands out the same ones at every load; an id without a
// model does not load.
class InMemoryModels : public engine3D::IMeshFileHandler
{
public:
    const std::set<std::string>& getExtensions() const override { return mExtensions; }
    bool load(const std::string& path, std::vector<engine3D::Mesh*>& meshes, engine3D::MaterialsLibrary&) override
    {
        const std::string id = utilities::fileNameWithoutExtension(path);
        ++loads[id];
        const auto found = models.find(id);
        if (found == models.end())
            return false;
        for (const std::unique_ptr<engine3D::Mesh>& mesh : found->second)
            meshes.push_back(mesh.get());
        return true;
    }
    // Adds a mesh to the model of the id (an empty model when none is given).
    void add(const std::string& id, std::unique_ptr<engine3D::Mesh> mesh = nullptr)
    {
        std::vector<std::unique_ptr<engine3D::Mesh>>& list = models[id];
        if (mesh)
            list.push_back(std::move(mesh));
    }

    std::map<std::string, std::vector<std::unique_ptr<engine3D::Mesh>>> models;
    std::map<std::string, int> loads;

private:
    std::set<std::string> mExtensions{"mod"};
};
} // namespace objecttest
