// Control-point grips: when they show, at which altitude and size, the snap
// lines of a snapped move, their colours, the grip image's orientation and
// the pooling of the entities by the storey node.

#include "GripSceneFixture.h"

#include "Architecture/ControlPointSnapshot.h"
#include "Architecture/NodeAnchorSide.h"
#include "Engine3D/VertexFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace controlpointentitytest
{
using gripscenetest::GripSceneFixture;
using gripscenetest::V2;
using gripscenetest::V3;
using wallcotationtest::positionsOf;

struct GripStep
{
    const char* what;
    bool selectWall;
    core::EEditionModeState mode;
    int32_t capture;
    bool grip2D;
    bool grip3D;
};

// One scene walked through selection, edition modes and captures; the grips
// follow without being told.
TEST(ControlPointEntity, GripsFollowTheSelectionTheModeAndCaptures)
{
    using namespace core;
    GripSceneFixture scene;
    arch::NodeList* list = scene.line({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 3.0f}});
    arch::ControlPoint* corner = scene.pointAt({4.0f, 0.0f});
    ASSERT_NE(corner, nullptr);
    // The node list through the corner is selected from the start.
    scene.selectList(list);
    // The wall from the corner to (4, 3): the far end (0, 0) has none selected.
    arch::Wall* wall = scene.pointAt({4.0f, 3.0f})->walls().front();

    const GripStep steps[] = {
        {"only the node list selected", false, eEditionModeState2D, 0, false, false},
        {"a wall there selected, plan", true, eEditionModeState2D, 0, true, false},
        {"3D", true, eEditionModeState3D, 0, true, true},
        {"back in the plan", true, eEditionModeState2D, 0, true, false},
        {"print preview back to the plan", true, eEditionModeStateTransitionPrint3DTo2D, 0, true, true},
        {"capture 1 in 3D", true, eEditionModeState3D, 1, false, false},
        {"capture 2 in the plan", true, eEditionModeState2D, 2, false, false},
        {"capture over", true, eEditionModeState3D, 0, true, true},
    };
    bool wallSelected = false;
    for (const GripStep& step : steps)
    {
        SCOPED_TRACE(step.what);
        if (step.selectWall && !wallSelected)
        {
            scene.world.selection.select(scene.entityOf(wall));
            wallSelected = true;
        }
        scene.world.thumbnails.capturingMode.set(step.capture);
        scene.frame(step.mode);
        const ControlPointEntity* entity = scene.entityAt({4.0f, 0.0f});
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->grip2D()->isVisible(), step.grip2D);
        EXPECT_EQ(entity->grip3D()->isVisible(), step.grip3D);
        EXPECT_EQ(entity->isVisible(), step.grip2D);
        EXPECT_FALSE(scene.entityAt({0.0f, 0.0f})->isVisible());
    }
}

struct AltitudeRow
{
    const char* what;
    std::vector<float> bases;
    bool listSelected;
    float gripAltitude;
    float lineTop;
    float lineBottom;
};

// The grips sit at the highest selected base, or at the highest top when a
// selected node list through the point has a visible side; the 3D line ends
// 0.02 above the lowest base, never below 0.02.
TEST(ControlPointEntity, GripAltitudeAndThe3DLine)
{
    const AltitudeRow rows[] = {
        {"bases 0 and 2.5", {0.0f, 2.5f}, false, 2.5f, 2.52f, 0.02f},
        {"bases 0 and 2.5, list with a visible side", {0.0f, 2.5f}, true, 5.0f, 5.02f, 0.02f},
        {"base below the ground, list with a visible side", {-1.0f}, true, 1.5f, 1.52f, 0.02f},
        {"base below the ground", {-1.0f}, false, 0.0f, 0.02f, 0.02f},
    };
    for (const AltitudeRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        GripSceneFixture scene;
        // One list per base, each leaving the origin in its own direction.
        const V2 directions[] = {{4.0f, 0.0f}, {0.0f, 4.0f}};
        std::vector<arch::NodeList*> lists;
        for (size_t n = 0; n < row.bases.size(); ++n)
            lists.push_back(scene.line({{0.0f, 0.0f}, directions[n]}, row.bases[n]));
        arch::ControlPoint* origin = scene.pointAt({0.0f, 0.0f});
        ASSERT_NE(origin, nullptr);
        ASSERT_EQ(origin->walls().size(), row.bases.size());
        // Seen from the highest level, where no wall stands above the storey
        // (such a wall would not show, and would leave the selection).
        scene.world.site.setCurrentStoreyAltitude(row.bases.back());
        const arch::Node& first = *lists.front()->firstNode();
        ASSERT_TRUE(first.anchorSide(arch::eNodeAnchorNext, arch::eNodeAnchorSideLeft)->isVisible());
        scene.selectWallsAt(*origin);
        if (row.listSelected)
            scene.selectList(lists.front());
        scene.frame(core::eEditionModeState3D);

        const core::ControlPointEntity& entity = *scene.entityAt({0.0f, 0.0f});
        EXPECT_FLOAT_EQ(entity.gripAltitude.cachedValue(), row.gripAltitude);
        const V3 position = entity.position.cachedValue();
        EXPECT_FLOAT_EQ(position.x, 0.0f);
        EXPECT_FLOAT_EQ(position.z, row.gripAltitude + core::ControlPointEntity::kGripLift);
        EXPECT_FLOAT_EQ(entity.ownSceneNode()->transform.value().position.z, position.z);
        const std::pair<float, float> ends = GripSceneFixture::grip3DEnds(entity);
        EXPECT_NEAR(ends.first, row.lineTop, 1e-5f);
        EXPECT_NEAR(ends.second, row.lineBottom, 1e-5f);
    }
}

// Zooming rescales the 2D grip so it keeps its size on screen, while the 3D
// line keeps its length.
TEST(ControlPointEntity, ZoomScalesThe2DGripOnly)
{
    GripSceneFixture scene;
    scene.line({{0.0f, 0.0f}, {4.0f, 0.0f}}, 0.0f);
    scene.line({{0.0f, 0.0f}, {0.0f, 4.0f}}, 2.5f);
    scene.world.site.setCurrentStoreyAltitude(2.5f);
    scene.selectWallsAt(*scene.pointAt({0.0f, 0.0f}));
    scene.frame(core::eEditionModeState2D);
    const core::ControlPointEntity& entity = *scene.entityAt({0.0f, 0.0f});
    const float before = entity.grip2D()->transform.value().scale.x;
    const float length = entity.grip3D()->transform.value().scale.z;
    ASSERT_GT(before, 0.0f);
    EXPECT_FLOAT_EQ(length, 2.5f);

    scene.world.cameras.setOrthoZoom(16.0f);
    scene.frame(core::eEditionModeState2D);
    const math::Transform3& grip = entity.grip2D()->transform.value();
    EXPECT_GT(grip.scale.x, before * 1.5f);
    EXPECT_FLOAT_EQ(grip.scale.y, grip.scale.x);
    EXPECT_FLOAT_EQ(grip.scale.z, grip.scale.x);
    EXPECT_FLOAT_EQ(entity.grip3D()->transform.value().scale.z, length);
}

// A snap line is made at the first frame its flag is set, then reused and
// moved with the camera; while the flag is clear it is hidden and camera
// moves do not touch it.
TEST(ControlPointEntity, SnapLinesAreMadeOnceAndFollowTheCameraOnlyWhileShown)
{
    GripSceneFixture scene;
    scene.line({{1.0f, 2.0f}, {5.0f, 2.0f}});
    arch::ControlPoint& point = *scene.pointAt({1.0f, 2.0f});
    scene.frame();
    core::ControlPointEntity& entity = *scene.entityAt({1.0f, 2.0f});
    const auto moveCamera = [&scene](float x, float y) {
        scene.world.cameras.setCameraTransform(
            math::Transform3(V3(x, y, 30.0f), math::Quaternion::IDENTITY, V3(1.0f, 1.0f, 1.0f)));
    };
    EXPECT_EQ(entity.snapLineX()->renderableCount(), 0u);
    EXPECT_FALSE(entity.snapLineX()->isVisible());

    moveCamera(3.0f, 7.0f);
    point.setSnapLineXVisible(true);
    scene.frame();
    ASSERT_EQ(entity.snapLineX()->renderableCount(), 1u);
    engine3D::Renderable* made = entity.snapLineX()->renderable(0);
    EXPECT_EQ(made->getName(), "gridline");
    EXPECT_TRUE(entity.snapLineX()->isVisible());
    // Along y through the point, in the entity's frame, 0.02 above the lowest
    // list altitude like the entity's node.
    EXPECT_EQ(positionsOf(*made->getVertexData()),
              (std::vector<V3>{V3(0.0f, 7.0f - 400.0f, 0.0f), V3(0.0f, 7.0f + 400.0f, 0.0f)}));
    EXPECT_EQ(entity.snapLineY()->renderableCount(), 0u);
    EXPECT_FALSE(entity.snapLineY()->isVisible());

    moveCamera(3.0f, -5.0f);
    scene.frame();
    ASSERT_EQ(entity.snapLineX()->renderableCount(), 1u);
    EXPECT_EQ(entity.snapLineX()->renderable(0), made);
    EXPECT_FLOAT_EQ(positionsOf(*made->getVertexData()).front().y, -405.0f);

    point.setSnapLineXVisible(false);
    scene.frame();
    EXPECT_FALSE(entity.snapLineX()->isVisible());
    const std::vector<V3> kept = positionsOf(*made->getVertexData());
    moveCamera(20.0f, 20.0f);
    scene.frame();
    EXPECT_EQ(positionsOf(*made->getVertexData()), kept);

    point.setSnapLineYVisible(true);
    scene.frame();
    ASSERT_EQ(entity.snapLineY()->renderableCount(), 1u);
    EXPECT_EQ(positionsOf(*entity.snapLineY()->vertexData(0)),
              (std::vector<V3>{V3(20.0f - 400.0f, 0.0f, 0.0f), V3(20.0f + 400.0f, 0.0f, 0.0f)}));
}

// The 3D grip takes the accent colour at alpha 0.3 whatever the skin's
// alpha; the snap lines take the snap colour as it is. A skin change
// recolours them on the next frame.
TEST(ControlPointEntity, SkinColours)
{
    GripSceneFixture scene;
    scene.line({{0.0f, 0.0f}, {4.0f, 0.0f}});
    const auto expectColours = [&scene](const math::Vector4<float>& accent, const math::Vector4<float>& snap) {
        const core::ControlPointEntity& entity = *scene.entityAt({0.0f, 0.0f});
        const float* grip = entity.grip3D()->material()->getDiffuseColor();
        EXPECT_FLOAT_EQ(grip[0], accent.x);
        EXPECT_FLOAT_EQ(grip[1], accent.y);
        EXPECT_FLOAT_EQ(grip[2], accent.z);
        EXPECT_FLOAT_EQ(grip[3], 0.3f);
        for (const core::SubEntity* line : {entity.snapLineX(), entity.snapLineY()})
        {
            const float* colour = line->material()->getDiffuseColor();
            EXPECT_FLOAT_EQ(colour[0], snap.x);
            EXPECT_FLOAT_EQ(colour[1], snap.y);
            EXPECT_FLOAT_EQ(colour[2], snap.z);
            EXPECT_FLOAT_EQ(colour[3], snap.w);
        }
    };
    scene.world.skin.accentuationColor.set({0.2f, 0.4f, 0.6f, 1.0f});
    scene.world.skin.snapLineColor.set({0.9f, 0.1f, 0.3f, 0.5f});
    scene.frame();
    expectColours({0.2f, 0.4f, 0.6f, 1.0f}, {0.9f, 0.1f, 0.3f, 0.5f});

    scene.world.skin.accentuationColor.set({0.7f, 0.5f, 0.1f, 0.8f});
    scene.world.skin.snapLineColor.set({0.1f, 0.8f, 0.2f, 1.0f});
    scene.frame();
    expectColours({0.7f, 0.5f, 0.1f, 0.8f}, {0.1f, 0.8f, 0.2f, 1.0f});
}

// The storey node pools the entity of a removed control point: unbound it
// shows nothing, and the next new control point gets the same entity back.
TEST(ControlPointEntity, PooledEntityShowsNothingAndServesTheNextControlPoint)
{
    GripSceneFixture scene;
    const auto newPoint = [&scene] {
        arch::ControlPointSnapshot snapshot;
        snapshot.id = scene.world.site.architecture()->newId();
        return scene.world.storey.createControlPointWithoutCommand(snapshot);
    };
    arch::ControlPoint* first = newPoint();
    first->setSnapLineXVisible(true);
    scene.frame();
    core::ControlPointEntity* entity = scene.world.site.getControlPointEntity(first);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->controlPoint(), first);
    EXPECT_TRUE(entity->snapLineX()->isVisible());
    EXPECT_EQ(entity->kind() & core::Entity::eKindControlPoint, uint32_t(core::Entity::eKindControlPoint));

    scene.world.storey.destroyControlPointWithoutCommand(first);
    scene.frame();
    ASSERT_EQ(scene.world.node.controlPointEntityPool(), (std::vector<core::ElementEntity*>{entity}));
    EXPECT_EQ(entity->controlPoint(), nullptr);
    EXPECT_FALSE(entity->isVisible());
    EXPECT_FALSE(entity->grip2D()->isVisible());
    EXPECT_FALSE(entity->grip3D()->isVisible());
    EXPECT_FALSE(entity->snapLineX()->isVisible());
    EXPECT_FALSE(entity->snapLineY()->isVisible());
    EXPECT_EQ(entity->position.cachedValue(), V3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(entity->gripAltitude.cachedValue(), 0.0f);

    arch::ControlPoint* second = newPoint();
    scene.frame();
    EXPECT_EQ(scene.world.site.getControlPointEntity(second), entity);
    EXPECT_TRUE(scene.world.node.controlPointEntityPool().empty());
    EXPECT_FALSE(entity->snapLineX()->isVisible());
}

// Each corner of the 2D grip takes the texture corner in the same turning
// order: a 2 x 2 image whose four texels differ shows each texel in the
// quadrant of the same name, not mirrored about the diagonal.
TEST(ControlPointEntity, GripImageIsNotMirrored)
{
    GripSceneFixture scene;
    scene.line({{0.0f, 0.0f}, {4.0f, 0.0f}});
    const core::ControlPointEntity& entity = *scene.entityAt({0.0f, 0.0f});
    const core::SubEntity& grip = *entity.grip2D();
    EXPECT_TRUE(grip.testFlags(core::SubEntity::ePropertyPickable));
    ASSERT_EQ(grip.renderableCount(), 1u);
    EXPECT_FALSE(grip.renderable(0)->cullFaceEnabled);
    const engine3D::VertexData& quad = *grip.vertexData(0);
    const std::vector<V3> corners = positionsOf(quad);
    ASSERT_EQ(corners.size(), 6u);
    // Texel (column, row) of the 2 x 2 image, row 0 first in memory.
    const char* const texels[2][2] = {{"lower left", "lower right"}, {"upper left", "upper right"}};
    for (uint32_t n = 0; n < quad.getVertexCount(); ++n)
    {
        SCOPED_TRACE(n);
        EXPECT_FLOAT_EQ(std::fabs(corners[n].x), core::ControlPointEntity::kGrip2DHalfSide);
        EXPECT_FLOAT_EQ(std::fabs(corners[n].y), core::ControlPointEntity::kGrip2DHalfSide);
        EXPECT_FLOAT_EQ(corners[n].z, 3.0f);
        float uv[3] = {-1.0f, -1.0f, -1.0f};
        quad.getFormat().readAttribute(quad.getVertices(), n, engine3D::eVertexAttributeTexCoord0, uv);
        const int column = uv[0] > 0.5f ? 1 : 0;
        const int row = uv[1] > 0.5f ? 1 : 0;
        const char* const quadrant = texels[corners[n].y > 0.0f ? 1 : 0][corners[n].x > 0.0f ? 1 : 0];
        EXPECT_STREQ(texels[row][column], quadrant);
    }
}
} // namespace controlpointentitytest
