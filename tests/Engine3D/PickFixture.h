#pragma once

#include "Engine3D/Camera.h"
#include "Engine3D/PickLayer.h"
#include "Engine3D/RenderList.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Transform3.h"

#include <memory>
#include <string>
#include <vector>

namespace picktest
{
using Vec = math::Vector3<float>;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// A camera on its own node with the aspect ratio of the test viewport,
// looking down -z from the origin until moved.
struct CameraRig
{
    CameraRig()
    {
        node.attachObject(&camera);
        camera.setAspectRatio(float(kWidth) / float(kHeight));
    }
    engine3D::SceneNode node{"camera"};
    engine3D::Camera camera;
};

// Vertex data of the given positions and indices.
inline std::unique_ptr<engine3D::VertexData> meshOf(const std::vector<Vec>& points,
                                                    const std::vector<uint16_t>& indices,
                                                    int32_t mode = engine3D::kPrimitiveModeTriangles)
{
    auto data = std::make_unique<engine3D::VertexData>(1u << engine3D::eVertexAttributePosition3D, mode,
                                                       engine3D::kBufferUsageStaticDraw, false, false);
    // Positions alone: the interleaved array is the points themselves.
    static_assert(sizeof(Vec) == 3 * sizeof(float), "packed positions");
    data->setData(uint32_t(points.size()), points.data(), uint32_t(indices.size()), indices.data());
    return data;
}

// A pickable renderable that owns its mesh, drawn at a model matrix.
struct Item
{
    Item(const std::string& name, const std::vector<Vec>& points, std::vector<uint16_t> indices = {},
         const math::Matrix4& matrix = math::Matrix4::IDENTITY, int32_t mode = engine3D::kPrimitiveModeTriangles)
        : renderable(name)
    {
        if (indices.empty())
        {
            for (size_t i = 0; i < points.size(); ++i)
                indices.push_back(uint16_t(i));
        }
        mesh = meshOf(points, indices, mode);
        renderable.setVertexData(mesh.get(), false);
        renderable.setMatrix(matrix);
        renderable.setPickable(true);
    }
    std::unique_ptr<engine3D::VertexData> mesh;
    engine3D::Renderable renderable;
};

// A counter-clockwise triangle, seen from +z, around (cx, cy) in the plane z.
inline std::vector<Vec> triangleAround(float cx, float cy, float z, float size)
{
    return {Vec(cx - size, cy - size, z), Vec(cx + size, cy - size, z), Vec(cx, cy + size, z)};
}

inline math::Matrix4 transformMatrix(const Vec& position, const Vec& scale)
{
    return math::Transform3(position, math::Quaternion::IDENTITY, scale).toMatrix();
}

inline engine3D::RenderList<engine3D::Renderable>* listOf(engine3D::RenderList<engine3D::Renderable>& list,
                                                        const std::vector<engine3D::Renderable*>& items)
{
    for (engine3D::Renderable* item : items)
        list.push(item);
    return &list;
}
} // namespace picktest
