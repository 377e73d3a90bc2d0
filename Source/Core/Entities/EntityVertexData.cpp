/*
 * Builds and refills line renderables for scene entities, keeping their arrays in GL buffers only
 * when GL functions are loaded.
 */
#include "Core/Entities/EntityVertexData.h"

#include "Engine3D/GLFunctions.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/AABB3.h"

namespace core
{
bool entityVertexDataUsesGL()
{
    // One entry answers for the whole table: a null genBuffers is taken to mean that no GL
    // functions are installed.
    return engine3D::gl().genBuffers != nullptr;
}

engine3D::Renderable* newLineRenderable(const std::string& name, const std::vector<math::Vector3<float>>& points,
                                        bool sharedIndices)
{
    auto* data = new engine3D::VertexData(1u << engine3D::eVertexAttributePosition3D,
                                          engine3D::kPrimitiveModeLines, engine3D::kBufferUsageDynamicDraw,
                                          entityVertexDataUsesGL(), sharedIndices);
    // An empty list leaves the new vertex data unfilled; setLinePoints can supply the points
    // later.
    if (!points.empty())
        data->setVertices(uint32_t(points.size()), points.data());
    auto* renderable = new engine3D::Renderable(name);
    // The renderable takes ownership here, so nothing in this function deletes the data.
    renderable->setVertexData(data, true);
    renderable->setAABB(math::AABB3());
    return renderable;
}

void setLinePoints(engine3D::Renderable& renderable, const std::vector<math::Vector3<float>>& points)
{
    if (engine3D::VertexData* data = renderable.getVertexData())
        data->setVertices(uint32_t(points.size()), points.data());
    renderable.updateAABB();
}
} // namespace core
