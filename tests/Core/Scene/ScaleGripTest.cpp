// The scale handle: the world axis and drag plane it derives from its node,
// the deltas it reports while dragged, the order of its reports against its
// press point, its quad and parts, its size on screen and its hiding during
// captures.

#include "GripHandleFixture.h"
#include "RecordingObjectGrips.h"

#include "Core/Scene/ScaleGrip.h"
#include "Engine3D/GUIMouseEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace scalegriptest
{
using griphandletest::GripHandleScene;
using V3 = math::Vector3<float>;
using Pixel = math::Vector2<int32_t>;

const float kHalf = std::sqrt(0.5f);

math::Quaternion turn(const V3& axis, float degrees)
{
    return math::Quaternion::fromAxisAngle(axis, degrees * 3.14159265f / 180.0f);
}
const V3 kX(1.0f, 0.0f, 0.0f);
const V3 kY(0.0f, 1.0f, 0.0f);
const V3 kZ(0.0f, 0.0f, 1.0f);

void expectNearVector(const V3& actual, const V3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << actual.toString() << " vs " << expected.toString();
    EXPECT_NEAR(actual.y, expected.y, tolerance) << actual.toString() << " vs " << expected.toString();
    EXPECT_NEAR(actual.z, expected.z, tolerance) << actual.toString() << " vs " << expected.toString();
}

// A scale handle of index 2 under a frame node at (1, 2, 0.5), its own node
// 2 along the frame's x.
class ScaleGrip : public ::testing::Test
{
protected:
    ScaleGrip()
    {
        frame.setPosition(V3(1.0f, 2.0f, 0.5f));
        grip.attachTo(&frame);
        grip.sceneNode()->setPosition(V3(2.0f, 0.0f, 0.0f));
    }
    ~ScaleGrip() override { grip.detachFrom(&frame); }

    void place(const math::Quaternion& frameRotation, const math::Quaternion& nodeRotation)
    {
        frame.setRotation(frameRotation);
        grip.sceneNode()->setRotation(nodeRotation);
    }
    void update() { grip.update(core::eEditionModeState3D, 0.016f, 0); }
    // Where the scene manager projects the pixel onto the plane.
    V3 projected(const Pixel& pixel, const math::Plane& plane)
    {
        V3 point(0.0f);
        world.app.sceneManager.projectScreenPoint(point, pixel, plane, nullptr);
        return point;
    }

    GripHandleScene world;
    core_test::RecordingObjectGrips owner;
    engine3D::SceneNode frame;
    core::ScaleGrip grip{2, &owner};
};

struct AxisCase
{
    const char* what;
    math::Quaternion frameRotation;
    math::Quaternion nodeRotation;
    V3 direction;
    V3 normal;
    float distance;
};

// Hand-computed axes: the scale direction is the node's local +z in the
// world, the plane's normal z' x x' is its local +y, and the plane passes
// through the node at (3, 2, 0.5), or at (1, 4, 0.5) under the turned frame.
// The node carries its screen scale, which the unit axes ignore.
TEST_F(ScaleGrip, AxisAndDragPlaneFollowTheNodesWorldRotation)
{
    const math::Quaternion none = math::Quaternion::IDENTITY;
    const AxisCase cases[] = {
        {"unturned", none, none, kZ, kY, -2.0f},
        {"quarter turn about x", none, turn(kX, 90.0f), V3(0.0f, -1.0f, 0.0f), kZ, -0.5f},
        {"quarter turn about y", none, turn(kY, 90.0f), kX, kY, -2.0f},
        {"quarter turn about z", none, turn(kZ, 90.0f), kZ, V3(-1.0f, 0.0f, 0.0f), 3.0f},
        {"half turn about z", none, turn(kZ, 180.0f), kZ, V3(0.0f, -1.0f, 0.0f), 2.0f},
        {"eighth turn about x", none, turn(kX, 45.0f), V3(0.0f, -kHalf, kHalf), V3(0.0f, kHalf, kHalf),
         -2.5f * kHalf},
        {"frame turned about z, node about x", turn(kZ, 90.0f), turn(kX, 90.0f), kX, kZ, -0.5f},
        {"frame turned about z, node unturned", turn(kZ, 90.0f), none, kZ, V3(-1.0f, 0.0f, 0.0f), 1.0f},
    };
    for (const AxisCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        place(c.frameRotation, c.nodeRotation);
        update();
        ASSERT_NE(grip.sceneNode()->transform.value().scale, V3(1.0f));
        expectNearVector(grip.computeScaleDirection(), c.direction, 1e-5f);
        const math::Plane plane = grip.computeDragPlane();
        expectNearVector(plane.normal, c.normal, 1e-5f);
        EXPECT_NEAR(plane.d, c.distance, 1e-5f);
    }
}

TEST_F(ScaleGrip, VanishingAxisPointsUp)
{
    math::Transform3 flattened = grip.sceneNode()->transform.value();
    flattened.rotation = turn(kX, 90.0f);
    flattened.scale = V3(0.0f);
    grip.sceneNode()->transform.set(flattened);
    EXPECT_EQ(grip.computeScaleDirection(), kZ);
}

// Drags in the drag plane of turned nodes: the raw delta is the move between
// the scene manager's projections of the two pixels onto the plane, passed
// as it is; the projected delta is its part along the handle's axis, with
// nothing left along the node's local x and y.
TEST_F(ScaleGrip, ProjectedDeltaRunsAlongTheAxisOnly)
{
    const math::Quaternion none = math::Quaternion::IDENTITY;
    const math::Quaternion rotations[] = {none, turn(kX, 45.0f), turn(kZ, 30.0f), turn(kY, 90.0f) * turn(kX, 20.0f),
                                          turn(V3(1.0f, 2.0f, 3.0f) * (1.0f / std::sqrt(14.0f)), 70.0f)};
    const Pixel press(240, -180);
    for (const math::Quaternion& rotation : rotations)
    {
        SCOPED_TRACE(rotation.toString());
        place(turn(kZ, 15.0f), rotation);
        update();
        for (const Pixel& to : {Pixel(300, -150), Pixel(180, -260), Pixel(245, -170)})
        {
            owner.reports.clear();
            grip.pressed(press, V3(0.0f));
            const math::Plane plane = grip.computeDragPlane();
            EXPECT_EQ(grip.dragPlane(), plane);
            EXPECT_EQ(grip.pressPoint(), projected(press, plane));
            EXPECT_TRUE(grip.moved(to));
            grip.released();
            ASSERT_EQ(owner.calls(), (std::vector<std::string>{"scalePressed", "scaleMoved", "scaleReleased"}));
            const core_test::RecordingObjectGrips::Report& move = owner.reports[1];
            EXPECT_EQ(move.raw, projected(to, plane) - projected(press, plane));

            const math::Quaternion world = grip.sceneNode()->worldTransform.get().rotation;
            const V3 local = world.inverse().rotate(move.projected);
            const float size = move.raw.length();
            EXPECT_NEAR(local.x, 0.0f, 1e-5f * size);
            EXPECT_NEAR(local.y, 0.0f, 1e-5f * size);
            const V3 axis = grip.computeScaleDirection();
            expectNearVector(move.projected, axis * axis.dot(move.raw), 1e-5f * size);
        }
    }
}

// The release is reported while the press point still holds; it is reset
// afterwards.
TEST_F(ScaleGrip, ReportsTheReleaseBeforeResettingThePressPoint)
{
    update();
    EXPECT_EQ(grip.pressPoint(), core::GripParts::kNoDrag);
    grip.pressed(Pixel(240, -180), V3(0.0f));
    EXPECT_TRUE(grip.moved(Pixel(250, -170)));
    EXPECT_TRUE(grip.released());
    EXPECT_EQ(grip.pressPoint(), core::GripParts::kNoDrag);
    ASSERT_EQ(owner.calls(), (std::vector<std::string>{"scalePressed", "scaleMoved", "scaleReleased"}));
    for (const core_test::RecordingObjectGrips::Report& report : owner.reports)
    {
        EXPECT_EQ(report.grip, &grip);
        EXPECT_TRUE(report.active) << report.call;
    }
}

// The entity the selection tool drags reads the pixel from the events; a
// press without one, or a drag without a press, would measure from the
// far-away idle point: they report nothing.
TEST_F(ScaleGrip, EntityTakesThePixelFromTheEvents)
{
    update();
    core::Entity& entity = *grip.entity();
    core::SubEntity* part = grip.handleSubEntity();
    engine3D::GUIMouseEvent down(2, 1, 1, 0, Pixel(240, -180));
    engine3D::GUIMouseEvent move(5, 0, 1, 0, Pixel(260, -160));
    const math::Plane plane = grip.computeDragPlane();

    entity.pressed(part, V3(0.0f), nullptr);
    EXPECT_FALSE(entity.dragged(part, V3(0.0f), &move));
    EXPECT_FALSE(grip.moved(Pixel(260, -160)));
    EXPECT_TRUE(owner.reports.empty());

    entity.pressed(part, V3(9.0f), &down);
    EXPECT_EQ(grip.pressPoint(), projected(Pixel(240, -180), plane));
    EXPECT_FALSE(entity.dragged(part, V3(0.0f), nullptr));
    EXPECT_TRUE(entity.dragged(part, V3(0.0f), &move));
    EXPECT_TRUE(entity.released(part, V3(0.0f), &move));
    ASSERT_EQ(owner.calls(), (std::vector<std::string>{"scalePressed", "scaleMoved", "scaleReleased"}));
    EXPECT_EQ(owner.reports[1].raw, projected(Pixel(260, -160), plane) - projected(Pixel(240, -180), plane));
    EXPECT_FALSE(grip.moved(Pixel(270, -150)));
    EXPECT_EQ(owner.reports.size(), 3u);
}

// Without an owner the press point still comes and goes; without a scene
// manager it stays where the pointer met the handle.
TEST_F(ScaleGrip, WithoutOwnerOrSceneManagerKeepsItsDragState)
{
    core::ScaleGrip alone(0);
    EXPECT_EQ(alone.owner(), nullptr);
    alone.pressed(Pixel(240, -180), V3(0.0f));
    EXPECT_EQ(alone.pressPoint(), projected(Pixel(240, -180), alone.computeDragPlane()));
    EXPECT_TRUE(alone.moved(Pixel(250, -180)));
    EXPECT_TRUE(alone.released());
    EXPECT_EQ(alone.pressPoint(), core::GripParts::kNoDrag);

    world.app.application.setSceneManager(nullptr);
    grip.pressed(Pixel(240, -180), V3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(grip.pressPoint(), V3(4.0f, 5.0f, 6.0f));
    EXPECT_TRUE(grip.moved(Pixel(250, -180)));
    EXPECT_EQ(owner.reports.at(1).raw, V3(0.0f));
    grip.released();
    EXPECT_EQ(grip.pressPoint(), core::GripParts::kNoDrag);
    world.app.application.setSceneManager(&world.app.sceneManager);
}

// The part is named after the direction; its quad stands 5 along local y,
// 59.24 wide and 60 high, drawn from both sides in the overlay layer.
TEST_F(ScaleGrip, PartNamedAfterTheDirection)
{
    struct Case
    {
        int index;
        const char* name;
    };
    const Case cases[] = {{0, "horizontal"}, {1, "horizontal"}, {2, "vertical"}, {3, "vertical"}, {4, "corner"},
                          {5, "corner"},     {6, "corner"},     {7, "corner"},   {8, "vertical"}, {9, "corner"},
                          {16, "corner"},    {17, "vertical"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        core::ScaleGrip handle(c.index);
        EXPECT_EQ(handle.index(), c.index);
        core::Entity& entity = *handle.entity();
        EXPECT_EQ(entity.kind(), uint32_t(core::Entity::eKindGrip));
        EXPECT_NE(entity.flags() & core::Entity::eFlagHighlighted, 0u);
        ASSERT_EQ(entity.subEntities().size(), 1u);
        core::SubEntity& part = *handle.handleSubEntity();
        EXPECT_EQ(part.name(), c.name);
        EXPECT_FALSE(part.isVisible());
        EXPECT_TRUE(part.testFlags(core::SubEntity::ePropertyPickable));
        ASSERT_EQ(part.renderableCount(), 1u);
        const engine3D::Renderable& quad = *part.renderable(0);
        EXPECT_EQ(quad.getName(), std::string("scaleGrip2D_") + c.name);
        EXPECT_FALSE(quad.cullFaceEnabled);
        EXPECT_EQ(GripHandleScene::layerOf(quad), 64);
        EXPECT_EQ(quad.renderOrder, 13u);
        const std::pair<V3, V3> box = griphandletest::boundsOf(griphandletest::quadCornersOf(part));
        EXPECT_EQ(box.first, V3(-29.618643f, 5.0f, 0.0f));
        EXPECT_EQ(box.second, V3(29.618643f, 5.0f, 60.0f));
        EXPECT_FLOAT_EQ(box.second.x - box.first.x, 59.237286f);
    }
    world.expectSkinTexture(*grip.handleSubEntity(), "gripWall.webp");
}

TEST_F(ScaleGrip, KeepsItsSizeOnScreen)
{
    place(turn(kZ, 90.0f), turn(kX, 30.0f));
    world.expectScreenConstantSize(*grip.sceneNode(), [this] { update(); });
    const float s = grip.sceneNode()->transform.value().scale.x;
    EXPECT_EQ(grip.scale(), V3(s, s, s));
    EXPECT_EQ(grip.parentNode(), &frame);
}

TEST_F(ScaleGrip, HiddenDuringCaptures)
{
    grip.setVisible(true);
    world.expectHiddenDuringCapture(*grip.entity(), [this] { update(); });
}
} // namespace scalegriptest
