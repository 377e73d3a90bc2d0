// Wire entities built by the storey node of a site: what is shown in which
// mode, the picking quad's width and shape, the line's colour, and what the
// entity leaves under the site's root node.

#include "EntityTestSupport.h"
#include "FakeSelectionModel.h"
#include "FakeThumbnailManager.h"
#include "Camera/RecordingCameraManagerHost.h"

#include "Architecture/Architecture.h"
#include "Architecture/Storey.h"
#include "Architecture/Wire.h"
#include "Architecture/WireSnapshot.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WireEntity.h"
#include "Core/SkinManager/SkinManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace wireentitytest
{
using V3 = math::Vector3<float>;

// A site whose storey node builds wire entities with the default creators,
// in an application with a selection model, a capture manager, a skin and a
// camera manager over an 800 x 600 viewport.
class WireEntity : public testing::Test
{
protected:
    WireEntity()
    {
        app.application.setSelectionModel(&selection);
        app.application.setThumbnailManager(&thumbnails);
        host.viewport.width = 800;
        host.viewport.height = 600;
        host.points = 1.0f;
        host.manager = &cameras;
        cameras.setCameraTransform(math::Transform3(V3(0.0f, 0.0f, 30.0f), math::Quaternion::IDENTITY, V3(1.0f)));
        skin.accentuationColor.set(math::Vector4<float>{0.2f, 0.4f, 0.6f, 1.0f});
    }
    ~WireEntity() override
    {
        app.application.setThumbnailManager(nullptr);
        app.application.setSelectionModel(nullptr);
    }

    core::WireEntity* wireFrom(const V3& start, const V3& end, arch::Storey* on = nullptr)
    {
        arch::WireSnapshot snapshot;
        snapshot.id = site.architecture()->newId();
        snapshot.startPoint = start;
        snapshot.endPoint = end;
        arch::Wire* wire = (on ? on : site.architecture()->currentStorey())->createWireWithoutCommand(snapshot);
        auto* entity = static_cast<core::ElementEntity*>(wire->getEntity());
        return entity ? entity->asWireEntity() : nullptr;
    }
    static void update(core::WireEntity& entity)
    {
        entity.updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0);
    }
    static const float* lineColour(const core::WireEntity& entity)
    {
        return entity.lineSubEntity()->material()->getDiffuseColor();
    }
    size_t rootChildren() const { return site.sceneNode()->children.value().size(); }

    entitytest::ApplicationWithSceneManager app;
    core_test::FakeSelectionModel selection;
    core_test::FakeThumbnailManager thumbnails;
    core::SkinManager skin;
    std::vector<std::string> journal;
    cameratest::RecordingCameraManagerHost host{journal};
    core::CameraManager cameras{&host};
    core::ArchitectureSite site{nullptr};
};

// The positions of the picking quad's six vertices.
std::vector<V3> quadPoints(const core::WireEntity& entity)
{
    std::vector<V3> points;
    const engine3D::VertexData& data = *entity.pickingLineSubEntity()->vertexData(0);
    for (uint32_t n = 0; n < data.getVertexCount(); ++n)
    {
        const float* p = reinterpret_cast<const float*>(data.getVertex(n));
        points.emplace_back(p[0], p[1], p[2]);
    }
    return points;
}

float trianglesArea(const std::vector<V3>& points)
{
    float area = 0.0f;
    for (size_t i = 0; i + 2 < points.size(); i += 3)
    {
        const V3 u = points[i + 1] - points[i];
        const V3 v = points[i + 2] - points[i];
        const V3 c(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
        area += 0.5f * std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    }
    return area;
}
} // namespace wireentitytest

using wireentitytest::WireEntity;
using V3 = math::Vector3<float>;

// The storey node's real creator builds the entity: kind bits, parts,
// materials, its node and two grip nodes under the site's root node, all
// gone with the wire.
TEST_F(WireEntity, BuiltByTheStoreyNodeAndCleanedUp)
{
    const size_t before = rootChildren();
    core::WireEntity* entity = wireFrom(V3(0.0f, 0.0f, 0.0f), V3(2.0f, 0.0f, 0.0f));
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->kind(), uint32_t(core::Entity::eKindElement | core::Entity::eKindWire));
    EXPECT_EQ(entity->subEntities().size(), 2u);
    EXPECT_EQ(entity->lineSubEntity()->name(), "wireLine");
    EXPECT_EQ(entity->pickingLineSubEntity()->name(), "wirePickingLine");
    EXPECT_EQ(entity->lineSubEntity()->material()->getLineWidth(), 2.0f);
    EXPECT_EQ(entity->pickingLineSubEntity()->material()->getDiffuseColor()[3], 0.0f);
    EXPECT_EQ(rootChildren(), before + 3);
    EXPECT_EQ(entity->startGripNode()->parent.value(), site.sceneNode());
    EXPECT_EQ(entity->endGripNode()->parent.value(), site.sceneNode());
    EXPECT_FALSE(entity->acceptsInteraction(entity->lineSubEntity(), nullptr, nullptr, 0));
    EXPECT_FALSE(entity->dragEntered(entity->lineSubEntity(), nullptr, nullptr, 0));

    site.architecture()->currentStorey()->destroyWireWithoutCommand(entity->wire());
    EXPECT_EQ(rootChildren(), before);
}

// In the 3D view neither part is shown; in the plan both are, the line 10
// above the wire and the picking quad over it.
TEST_F(WireEntity, ShownInThePlanOnly)
{
    core::WireEntity* entity = wireFrom(V3(1.0f, 2.0f, 0.5f), V3(3.0f, 2.0f, 0.5f));
    ASSERT_NE(entity, nullptr);
    update(*entity);
    EXPECT_TRUE(entity->lineSubEntity()->isVisible());
    EXPECT_TRUE(entity->pickingLineSubEntity()->isVisible());
    const engine3D::Renderable* line = entity->lineSubEntity()->renderable(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getName(), "WireLine");
    EXPECT_EQ(line->getRenderFlags() & 64u, 64u);
    EXPECT_EQ(entity->pickingLineSubEntity()->renderable(0)->getName(), "WireLinePicking");
    EXPECT_FALSE(entity->pickingLineSubEntity()->renderable(0)->cullFaceEnabled);
    const engine3D::VertexData& data = *line->getVertexData();
    ASSERT_EQ(data.getVertexCount(), 2u);
    const float* a = reinterpret_cast<const float*>(data.getVertex(0));
    const float* b = reinterpret_cast<const float*>(data.getVertex(1));
    EXPECT_EQ(V3(a[0], a[1], a[2]), V3(1.0f, 2.0f, 10.5f));
    EXPECT_EQ(V3(b[0], b[1], b[2]), V3(3.0f, 2.0f, 10.5f));
    for (const V3& corner : wireentitytest::quadPoints(*entity))
        EXPECT_EQ(corner.z, 10.5f);

    app.application.setEditionModeState(core::eEditionModeState3D);
    update(*entity);
    EXPECT_FALSE(entity->lineSubEntity()->isVisible());
    EXPECT_FALSE(entity->pickingLineSubEntity()->isVisible());
    app.application.setEditionModeState(core::eEditionModeState2D);
    update(*entity);
    EXPECT_TRUE(entity->pickingLineSubEntity()->isVisible());
}

// The quad is 4 world-scale units wide across the wire; a wire shorter than
// 0.01 spreads it along y whatever its direction, and one of zero length has
// none of area. A zoom rebuilds it at the new scale.
TEST_F(WireEntity, PickingQuadWidthAndShape)
{
    const float scale = cameras.getWorldScale(V3(0.0f, 0.0f, 0.0f), 1.0f);
    ASSERT_GT(scale, 0.0f);
    struct Case
    {
        const char* name;
        V3 end;
        float xExtent;
        float yExtent;
        float area;
    };
    const Case cases[] = {
        {"along x", V3(2.0f, 0.0f, 0.0f), 2.0f, 4.0f * scale, 8.0f * scale},
        {"along y", V3(0.0f, 2.0f, 0.0f), 4.0f * scale, 2.0f, 8.0f * scale},
        {"short along x", V3(0.005f, 0.0f, 0.0f), 0.005f, 4.0f * scale, 0.005f * 4.0f * scale},
        // Spread along y as well: the quad folds onto the wire's own line.
        {"short along y", V3(0.0f, 0.005f, 0.0f), 0.0f, 4.0f * scale + 0.005f, 0.0f},
        {"zero length", V3(0.0f, 0.0f, 0.0f), 0.0f, 4.0f * scale, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        core::WireEntity* entity = wireFrom(V3(0.0f, 0.0f, 0.0f), c.end);
        ASSERT_NE(entity, nullptr);
        update(*entity);
        const std::vector<V3> points = wireentitytest::quadPoints(*entity);
        ASSERT_EQ(points.size(), 6u);
        V3 low = points[0];
        V3 high = points[0];
        for (const V3& p : points)
        {
            low = V3(std::min(low.x, p.x), std::min(low.y, p.y), 0.0f);
            high = V3(std::max(high.x, p.x), std::max(high.y, p.y), 0.0f);
        }
        EXPECT_NEAR(high.x - low.x, c.xExtent, 1e-5f);
        EXPECT_NEAR(high.y - low.y, c.yExtent, 1e-5f);
        EXPECT_NEAR(wireentitytest::trianglesArea(points), c.area, 1e-5f);
    }

    core::WireEntity* zoomed = wireFrom(V3(0.0f, 0.0f, 0.0f), V3(2.0f, 0.0f, 0.0f));
    update(*zoomed);
    const unsigned int built = zoomed->lineEntityDirty.get();
    cameras.setCameraTransform(math::Transform3(V3(0.0f, 0.0f, 60.0f), math::Quaternion::IDENTITY, V3(1.0f)));
    update(*zoomed);
    EXPECT_EQ(zoomed->lineEntityDirty.get(), built + 1);
    const float farScale = cameras.getWorldScale(V3(0.0f, 0.0f, 0.0f), 1.0f);
    ASSERT_NE(farScale, scale);
    float yExtent = 0.0f;
    for (const V3& p : wireentitytest::quadPoints(*zoomed))
        yExtent = std::max(yExtent, 2.0f * std::fabs(p.y));
    EXPECT_NEAR(yExtent, 4.0f * farScale, 1e-5f);
}

// Red normally, the skin's accent while selected, red again while a capture
// runs; recolouring rebuilds no geometry.
TEST_F(WireEntity, LineColourFollowsSelectionAndCapture)
{
    core::WireEntity* entity = wireFrom(V3(0.0f, 0.0f, 0.0f), V3(2.0f, 0.0f, 0.0f));
    ASSERT_NE(entity, nullptr);
    update(*entity);
    const std::vector<float> red{1.0f, 0.0f, 0.0f, 1.0f};
    const std::vector<float> accent{0.2f, 0.4f, 0.6f, 1.0f};
    const auto colour = [entity] {
        const float* c = wireentitytest::WireEntity::lineColour(*entity);
        return std::vector<float>(c, c + 4);
    };
    EXPECT_EQ(colour(), red);
    const unsigned int geometry = entity->lineEntityDirty.get();

    selection.select(entity);
    update(*entity);
    EXPECT_EQ(colour(), accent);
    thumbnails.capturingMode.set(1);
    update(*entity);
    EXPECT_EQ(colour(), red);
    thumbnails.capturingMode.set(0);
    update(*entity);
    EXPECT_EQ(colour(), accent);
    EXPECT_EQ(entity->lineEntityDirty.get(), geometry);
}

// On a storey that is not current the wire is neither selectable nor
// pickable.
TEST_F(WireEntity, NotCurrentStoreyIsNeitherSelectableNorPickable)
{
    arch::Storey* first = site.architecture()->currentStorey();
    core::WireEntity* current = wireFrom(V3(0.0f, 0.0f, 0.0f), V3(2.0f, 0.0f, 0.0f), first);
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->flags() & core::Entity::eFlagSelectable);
    EXPECT_TRUE(current->lineSubEntity()->testFlags(core::SubEntity::ePropertyPickable));

    site.architecture()->createStorey();
    ASSERT_FALSE(site.storeyNodeOf(first)->isCurrent());
    core::WireEntity* other = wireFrom(V3(0.0f, 0.0f, 0.0f), V3(2.0f, 0.0f, 0.0f), first);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->flags() & core::Entity::eFlagSelectable);
    for (const core::SubEntity* part : {other->lineSubEntity(), other->pickingLineSubEntity()})
        EXPECT_FALSE(part->testFlags(core::SubEntity::ePropertyPickable)) << part->name();
}
