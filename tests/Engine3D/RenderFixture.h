#pragma once

#include "Engine3D/ArchitectureLayers.h"
#include "Engine3D/Light.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/Scene.h"
#include "Engine3D/ShadowMapPool.h"
#include "Engine3D/VertexData.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace rendertest
{
// A scene whose layer slots are the architecture layers.
class LayeredScene : public engine3D::Scene
{
public:
    void render(const engine3D::ViewportRect&) override {}
    int32_t getRenderLayerCount() const override { return layers.getRenderLayerCount(); }
    uint16_t getRenderLayerMask(int32_t layer) const override { return layers.getRenderLayerMask(layer); }
    void addRenderable(engine3D::Renderable* renderable, uint16_t flags) override
    {
        layers.addRenderable(renderable, flags);
    }
    void removeRenderable(engine3D::Renderable* renderable, uint16_t flags) override
    {
        layers.removeRenderable(renderable, flags);
    }

    engine3D::ArchitectureLayers layers;
};

// The entries of a list by renderable name ("a,b").
inline std::string names(const engine3D::RenderList<engine3D::Renderable>& list)
{
    std::string text;
    for (const engine3D::Renderable* renderable : list)
        text += (text.empty() ? "" : ",") + (renderable ? renderable->getName() : std::string("null"));
    return text;
}

// Every non-empty list of the layers: "4:a 5:b,c" (registered lists), with
// any culled or batch entry named after a '|'.
inline std::string describe(const engine3D::ArchitectureLayers& layers)
{
    std::ostringstream text;
    const char* separator = "";
    for (int32_t layer = 0; layer < engine3D::ArchitectureLayers::kLayerCount; ++layer)
    {
        if (!layers.mLayerRenderables[layer].empty())
        {
            text << separator << layer << ":" << names(layers.mLayerRenderables[layer]);
            separator = " ";
        }
    }
    for (int32_t layer = 0; layer < engine3D::ArchitectureLayers::kLayerCount; ++layer)
    {
        if (layers.mCulledRenderables[layer].count || layers.mBatchRenderables[layer].count ||
            layers.mBatchStorages[layer].count)
            text << " |" << layer;
    }
    return text.str();
}

// The render engine of a test, with the shadow-map pool brought back to a
// known state around it (the pool lives for the whole process).
struct EngineFixture : ::testing::Test
{
    EngineFixture()
    {
        engine3D::ShadowMapPool& pool = engine3D::ShadowMapPool::instance();
        pool.setMaxShadowMaps(8);
        pool.setShadowMapCount(0);
        pool.getShadowMaps().clear();
    }
    ~EngineFixture() override
    {
        engine3D::ShadowMapPool& pool = engine3D::ShadowMapPool::instance();
        pool.setShadowMapCount(0);
        pool.getShadowMaps().clear();
        EXPECT_TRUE(pool.getLights().empty());
        EXPECT_TRUE(pool.getShadowLights().empty());
    }

    engine3D::RenderEngine engine;
};

// Vertex data holding the given positions, with normals when asked.
inline std::unique_ptr<engine3D::VertexData> vertexDataOf(const std::vector<math::Vector3<float>>& points,
                                                          bool normals)
{
    const uint32_t mask = (1u << engine3D::eVertexAttributePosition3D) |
                          (normals ? 1u << engine3D::eVertexAttributeNormal : 0u);
    auto data = std::make_unique<engine3D::VertexData>(mask, engine3D::kPrimitiveModeTriangles,
                                                       engine3D::kBufferUsageStaticDraw, false, false);
    const engine3D::VertexFormat& format = data->getFormat();
    std::string bytes(format.getBufferSize(points.size()), '\0');
    for (uint32_t i = 0; i < points.size(); ++i)
        format.writeAttribute(&bytes[0], i, engine3D::eVertexAttributePosition3D, points[i].data());
    data->setVertices(uint32_t(points.size()), bytes.data());
    return data;
}
} // namespace rendertest
