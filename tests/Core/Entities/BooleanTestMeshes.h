/*
 * Builds meshes for tests by filling a protobuf record with geometry generated in code and passing
 * it to Mesh::load; the caller owns the result.
 */
#pragma once

#include "Engine3D/MaterialsLibrary.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/VertexFormat.h"
#include "Engine3D/engine3D.pb.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace booleantest
{
// A mesh of the name with one unit square (two indexed triangles,
// counter-clockwise seen from +z) per sub-mesh, sub-mesh i at height i;
// positions only, no material.
inline std::unique_ptr<engine3D::Mesh> makeSquaresMesh(const std::string& name, int subMeshes)
{
    constexpr uint32_t kPositionOnly = 0x2;
    proto::engine3D::Mesh record;
    record.set_name(name);
    for (int i = 0; i < subMeshes; ++i)
    {
        proto::engine3D::SubMesh& subMesh = *record.add_sub_meshes();
        subMesh.set_name("part");
        subMesh.set_default_material("none");
        proto::engine3D::VertexData& data = *subMesh.mutable_vertexdata();
        const float z = float(i);
        const float vertices[12] = {0, 0, z, 1, 0, z, 1, 1, z, 0, 1, z};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        data.set_layout_attributes_mask(kPositionOnly);
        // The size is passed because the floats contain zero bytes, at which a string built from
        // the pointer alone would end.
        data.set_vertex_buffer(std::string(reinterpret_cast<const char*>(vertices), sizeof(vertices)));
        data.set_indice_buffer(std::string(reinterpret_cast<const char*>(indices), sizeof(indices)));
        data.set_gl_vertex_mode(engine3D::kPrimitiveModeTriangles);
        data.set_auto_uniform_flags(0);
        data.set_vertex_buffer_shared(false);
        // Only marks the box as present; its fields keep their defaults.
        data.mutable_aabb();
    }
    auto mesh = std::make_unique<engine3D::Mesh>();
    const engine3D::MaterialsLibrary library;
    // A failed load is reported as a test failure, but the mesh is still returned, never null.
    EXPECT_TRUE(mesh->load(record, "test", library));
    return mesh;
}
} // namespace booleantest
