#pragma once

#include "ObjectGripsFixture.h"

#include "FakeThumbnailManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/ObjectCotationEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Scene/TranslateGrip.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"

#include <array>
#include <cstring>
#include <vector>

namespace selectioncontourtest
{
using objectgripstest::V3;

// The object grips scene with a capture manager of the test's own, and
// readers of what the contour binding drew and placed.
class ContourScene : public objectgripstest::ObjectGripsScene
{
public:
    ContourScene()
    {
        previousThumbnails = application().thumbnailManager();
        application().setThumbnailManager(&thumbnails);
    }
    ~ContourScene() { application().setThumbnailManager(previousThumbnails); }
    ContourScene(const ContourScene&) = delete;
    ContourScene& operator=(const ContourScene&) = delete;

    core::CameraManager& cameras() { return *scene().cameraManager(); }

    // Runs the binding now, whatever it last read.
    void place()
    {
        grips().dirty.setDirty();
        grips().dirty.get();
    }

    // The world scale the binding uses at the point.
    float worldScale(const V3& at) { return cameras().getWorldScale(at, 0.98f); }

    // The stroke overlay's segment ends: the outer ring's corners then the
    // inner ring's, each in the order (-,-), (+,-), (+,+), (-,+).
    std::array<V3, 4> strokeRing(bool inner)
    {
        std::array<V3, 4> ring{};
        const engine3D::Renderable* renderable = grips().contourStrokeOverlay()->renderable(0);
        EXPECT_NE(renderable, nullptr);
        if (!renderable)
            return ring;
        const engine3D::VertexData* data = renderable->getVertexData();
        EXPECT_EQ(data->getVertexCount(), 16u);
        if (data->getVertexCount() != 16u)
            return ring;
        std::vector<float> xyz(48);
        std::memcpy(xyz.data(), data->getVertices(), xyz.size() * sizeof(float));
        const size_t first = inner ? 8 : 0;
        for (size_t c = 0; c < 4; ++c)
        {
            const size_t v = (first + 2 * c) * 3;
            ring[c] = V3(xyz[v], xyz[v + 1], xyz[v + 2]);
        }
        return ring;
    }

    V3 worldPosition(const engine3D::SceneNode* node) { return node->worldTransform.get().position; }
    V3 rotateGripPosition() { return worldPosition(grips().rotateGrip()->sceneNode()); }
    V3 translateGripPosition() { return worldPosition(grips().translateGrip()->sceneNode.value()); }
    // The node the binding places for the scale handle at the member position.
    engine3D::SceneNode* scaleGripNode(size_t position)
    {
        return grips().scaleGrip(position)->sceneNode()->parent.value();
    }
    bool translateShown()
    {
        grips().translateGrip()->visibleDirty.get();
        return grips().translateGrip()->isVisible();
    }
    bool dimensionShown(size_t position) { return grips().dimension(position)->hasVisibleSubEntity(); }

    void setScaling(arch::Object* object, bool on)
    {
        static_cast<core::ObjectEntity*>(object->getEntity())->setIsScaling(on);
    }

    core_test::FakeThumbnailManager thumbnails;
    core::IThumbnailManager* previousThumbnails = nullptr;
};

// A box of the extents centred on its origin in the plan, standing on z 0.
inline math::AABB3 boxOf(float width, float depth, float height = 1.0f)
{
    return math::AABB3(V3(-width * 0.5f, -depth * 0.5f, 0.0f), V3(width * 0.5f, depth * 0.5f, height));
}
} // namespace selectioncontourtest
