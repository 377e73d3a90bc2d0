// The rotate handle: the angle it reports while dragged about its pivot,
// the order of its reports against its drag state, its quad and parts, its
// size on screen and its hiding during captures.

#include "GripHandleFixture.h"
#include "RecordingObjectGrips.h"

#include "Core/Scene/RotateGrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace rotategriptest
{
using griphandletest::GripHandleScene;
using V3 = math::Vector3<float>;

constexpr float kPi = 3.14159265f;

class RotateGrip : public ::testing::Test
{
protected:
    // The angle reported for a drag from pivot + from to pivot + to.
    float reportedAngle(const V3& pivot, const V3& from, const V3& to)
    {
        owner.reports.clear();
        grip.setPivot(pivot);
        grip.pressed(pivot + from);
        grip.moved(pivot + to);
        grip.released();
        return owner.reports.size() == 3 ? owner.reports[1].angle : NAN;
    }

    GripHandleScene world;
    core_test::RecordingObjectGrips owner;
    core::RotateGrip grip{&owner};
};

TEST_F(RotateGrip, ReportsTheTurnSeenFromAbove)
{
    struct Case
    {
        const char* what;
        V3 from;
        V3 to;
        float angle;
    };
    const Case cases[] = {
        {"back to the start direction", {2.0f, 1.0f, 0.0f}, {2.0f, 1.0f, 0.0f}, 0.0f},
        {"same direction, farther and higher", {2.0f, 1.0f, 0.0f}, {6.0f, 3.0f, 4.0f}, 0.0f},
        {"opposite side", {1.0f, 0.0f, 0.0f}, {-3.0f, 0.0f, 0.0f}, kPi},
        {"opposite side, diagonal", {1.0f, 1.0f, 0.0f}, {-2.0f, -2.0f, 1.0f}, kPi},
        {"quarter turn counter-clockwise", {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, kPi / 2.0f},
        {"quarter turn clockwise", {1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, -kPi / 2.0f},
        {"quarter turn counter-clockwise from +y", {0.0f, 2.0f, 0.0f}, {-5.0f, 0.0f, 0.0f}, kPi / 2.0f},
        {"eighth turn clockwise, tilted", {0.0f, 1.0f, 3.0f}, {1.0f, 1.0f, -2.0f}, -kPi / 4.0f},
        // A vanishing direction counts as perpendicular, never as NaN.
        {"pointer on the pivot", {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, kPi / 2.0f},
        {"pointer straight above the pivot", {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, kPi / 2.0f},
    };
    for (const V3& pivot : {V3(0.0f, 0.0f, 0.0f), V3(3.5f, -2.0f, 1.25f)})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            EXPECT_NEAR(reportedAngle(pivot, c.from, c.to), c.angle, 1e-6f);
        }
}

// Random directions about random pivots against the signed angle atan2
// gives. Within 1e-3 of 0 and of +-pi the cosines snap to exactly 0 and pi,
// and the sign of a half turn is a convention: those pairs are left out.
TEST_F(RotateGrip, AngleMatchesAtan2OverRandomDirections)
{
    std::mt19937 random(163163u);
    std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
    int compared = 0;
    for (int n = 0; n < 1000; ++n)
    {
        const V3 pivot(coordinate(random), coordinate(random), coordinate(random));
        const V3 from(coordinate(random), coordinate(random), coordinate(random));
        const V3 to(coordinate(random), coordinate(random), coordinate(random));
        // The handle sees the directions through the points it is given.
        const V3 a = (pivot + from) - pivot;
        const V3 b = (pivot + to) - pivot;
        const double oracle =
            std::atan2(double(a.x) * b.y - double(a.y) * b.x, double(a.x) * b.x + double(a.y) * b.y);
        if (std::abs(oracle) < 1e-3 || std::abs(oracle) > M_PI - 1e-3)
            continue;
        EXPECT_NEAR(reportedAngle(pivot, from, to), oracle, 1e-5) << "pair " << n;
        ++compared;
    }
    EXPECT_GT(compared, 990);
}

// The position is reset before the release is reported, so the owner sees a
// finished drag; the press is reported with the drag already started.
TEST_F(RotateGrip, ReportsInOrderWithTheDragState)
{
    grip.setPivot(V3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(grip.isActive());
    grip.pressed(V3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(grip.dragStart(), V3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(grip.moved(V3(0.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(grip.moved(V3(-1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(grip.released());
    EXPECT_FALSE(grip.isActive());
    EXPECT_EQ(grip.dragStart(), core::GripParts::kNoDrag);

    ASSERT_EQ(owner.calls(),
              (std::vector<std::string>{"rotatePressed", "rotateMoved", "rotateMoved", "rotateReleased"}));
    const std::vector<bool> active = {true, true, true, false};
    for (size_t n = 0; n < active.size(); ++n)
    {
        EXPECT_EQ(owner.reports[n].grip, &grip);
        EXPECT_EQ(owner.reports[n].active, active[n]) << owner.reports[n].call;
    }
}

// The entity the selection tool drags passes the pointer on to the handle.
TEST_F(RotateGrip, EntityHandsThePointerToTheHandle)
{
    core::Entity& entity = *grip.entity();
    grip.setPivot(V3(0.0f, 0.0f, 0.0f));
    entity.pressed(grip.gripSubEntity(), V3(0.0f, 2.0f, 0.0f), nullptr);
    EXPECT_TRUE(entity.dragged(grip.gripSubEntity(), V3(2.0f, 0.0f, 0.0f), nullptr));
    EXPECT_TRUE(entity.released(grip.gripSubEntity(), V3(2.0f, 0.0f, 0.0f), nullptr));
    ASSERT_EQ(owner.calls(), (std::vector<std::string>{"rotatePressed", "rotateMoved", "rotateReleased"}));
    EXPECT_NEAR(owner.reports[1].angle, -kPi / 2.0f, 1e-6f);
}

// A drag that arrives without its press (or after the release) would be
// measured from the idle position, far away: it is refused and reports
// nothing.
TEST_F(RotateGrip, DragWithoutPressReportsNothing)
{
    grip.setPivot(V3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(grip.moved(V3(0.0f, 1.0f, 0.0f)));
    grip.pressed(V3(1.0f, 0.0f, 0.0f));
    grip.released();
    EXPECT_FALSE(grip.moved(V3(0.0f, 1.0f, 0.0f)));
    EXPECT_EQ(owner.calls(), (std::vector<std::string>{"rotatePressed", "rotateReleased"}));
}

TEST_F(RotateGrip, WithoutOwnerKeepsItsDragState)
{
    core::RotateGrip alone;
    EXPECT_EQ(alone.owner(), nullptr);
    alone.pressed(V3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(alone.isActive());
    EXPECT_TRUE(alone.moved(V3(0.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(alone.released());
    EXPECT_FALSE(alone.isActive());
}

// An off-centre quad 5 units up, the same in the pickable part and in the
// overlay copy, drawn from both sides by the pickable part and in the
// overlay layer by the copy; the entity is a highlighted grip.
TEST_F(RotateGrip, QuadPartsAndOverlay)
{
    core::Entity& entity = *grip.entity();
    EXPECT_EQ(entity.kind(), uint32_t(core::Entity::eKindGrip));
    EXPECT_NE(entity.flags() & core::Entity::eFlagHighlighted, 0u);
    EXPECT_EQ(entity.sceneNode.value(), grip.sceneNode());
    EXPECT_EQ(grip.sceneNode()->getName(), "");
    ASSERT_EQ(entity.subEntities().size(), 2u);
    EXPECT_EQ(grip.gripSubEntity()->name(), "rotateGrip");
    EXPECT_EQ(grip.overlaySubEntity()->name(), "rotateGripOverlay");

    const std::vector<V3> expected = {V3(-43.92857f, -60.000004f, 5.0f), V3(60.000004f, -60.000004f, 5.0f),
                                      V3(60.000004f, 43.928569f, 5.0f), V3(-43.92857f, 43.928569f, 5.0f)};
    for (core::SubEntity* part : {grip.gripSubEntity(), grip.overlaySubEntity()})
    {
        SCOPED_TRACE(part->name());
        ASSERT_EQ(part->renderableCount(), 1u);
        EXPECT_EQ(part->renderable(0)->getName(), part->name());
        EXPECT_TRUE(part->testFlags(core::SubEntity::ePropertyPickable));
        const std::pair<V3, V3> box = griphandletest::boundsOf(griphandletest::quadCornersOf(*part));
        EXPECT_EQ(box.first, expected[0]);
        EXPECT_EQ(box.second, expected[2]);
        for (const V3& corner : griphandletest::quadCornersOf(*part))
            EXPECT_NE(std::find(expected.begin(), expected.end(), corner), expected.end()) << corner.toString();
        world.expectSkinTexture(*part, "controlPoint_arrowCircle.webp");
    }
    EXPECT_FALSE(grip.gripSubEntity()->renderable(0)->cullFaceEnabled);
    const engine3D::Renderable& overlay = *grip.overlaySubEntity()->renderable(0);
    EXPECT_TRUE(world.scene.lists(&overlay));
    EXPECT_EQ(GripHandleScene::layerOf(overlay), 64);
    EXPECT_EQ(overlay.renderOrder, 12u);
    EXPECT_FALSE(world.scene.lists(grip.gripSubEntity()->renderable(0)));
}

TEST_F(RotateGrip, NodeFollowsTheOwnerAndKeepsItsSizeOnScreen)
{
    grip.attachTo(&world.root);
    EXPECT_EQ(grip.sceneNode()->parent.value(), &world.root);
    grip.setNodePosition(V3(3.0f, 0.0f, 1.0f));
    grip.setNodeRotation(math::Quaternion::fromAxisAngle(V3(0.0f, 0.0f, 1.0f), 0.5f));
    grip.setVisible(true);
    world.expectScreenConstantSize(*grip.sceneNode(), [this] { grip.update(core::eEditionModeState2D, 0.016f, 0); });
    grip.detachFrom(&world.root);
    EXPECT_EQ(grip.sceneNode()->parent.value(), nullptr);
    EXPECT_TRUE(world.root.children.value().empty());
}

// The entity joins the scene with the handle and leaves it when the handle
// is deleted, which also takes the node out of its parent's children.
TEST_F(RotateGrip, DeletionLeavesTheSceneAndTheParent)
{
    auto handle = std::make_unique<core::RotateGrip>(&owner);
    core::Entity* entity = handle->entity();
    const std::vector<core::Entity*>& added = world.app.sceneManager.added;
    EXPECT_NE(std::find(added.begin(), added.end(), entity), added.end());
    handle->attachTo(&world.root);
    ASSERT_EQ(world.root.children.value().size(), 1u);
    handle.reset();
    EXPECT_TRUE(world.root.children.value().empty());
    EXPECT_EQ(world.app.sceneManager.removed, std::vector<core::Entity*>{entity});
    // Only the fixture's own handle is left in the scene, filed once.
    EXPECT_EQ(world.scene.listed, std::vector<engine3D::Renderable*>{grip.overlaySubEntity()->renderable(0)});
}

TEST_F(RotateGrip, HiddenDuringCaptures)
{
    grip.setVisible(true);
    world.expectHiddenDuringCapture(*grip.entity(), [this] { grip.update(core::eEditionModeState3D, 0.016f, 0); });
    grip.setVisible(false);
    grip.update(core::eEditionModeState3D, 0.016f, 0);
    EXPECT_FALSE(grip.isVisible());
}
} // namespace rotategriptest
