// The rotate handle's drags turning selected objects and plans.
#include "ObjectGripsFixture.h"

#include "LogCapture.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/ObjectConstraint2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace objectgripstest
{
namespace
{
// Drives rotate drags on a test scene and reads back where the selected elements end up. A lone
// object can round its yaw to a step, which depends on its constraint type and, once attached, is
// counted from its surface; several elements turn freely about the centre of their joint box. The
// drags spelled out here run beginPan, press, move and endPan in that order, with the release
// before endPan optional. Each test builds its own scene, so no selection or undo state carries
// over.
constexpr float kStep = 0.2617994f;

struct YawCase
{
    const char* name;
    arch::EConstraintType type;
    bool snap;
    float startYaw;
    std::vector<float> angles;
    float expectedYaw;
};

TEST(ObjectGripsRotation, SingleObjectYawSnapsToItsStep)
{
    // Ordinary yaws round to the nearest pi / 12: 0.3 is 1.15 steps and gives one, 0.45 is 1.72
    // and gives two. Starting at 0.1 and turning by 0.2 also gives one step, where rounding the
    // turn alone would end at 0.1 + 0.2618. Wall objects round to half turns: 1.0 is 0.32 of one
    // and falls back, 2.0 is 0.64 and goes through.
    const std::vector<YawCase> cases = {
        {"ordinary object, a step up", arch::ConstraintTypeWallCollision, true, 0.0f, {0.3f}, kStep},
        {"ordinary object, two steps", arch::ConstraintTypeWallCollision, true, 0.0f, {0.1f, 0.45f}, 2.0f * kStep},
        {"ordinary object, back to zero", arch::ConstraintTypeWallCollision, true, 0.0f, {-0.1f}, 0.0f},
        {"absolute yaw, not the turn, snaps", arch::ConstraintTypeWallCollision, true, 0.1f, {0.2f}, kStep},
        {"snap off turns freely", arch::ConstraintTypeWallCollision, false, 0.1f, {0.2f}, 0.3f},
        {"wall object stays", arch::ConstraintTypeWall, true, 0.0f, {1.0f}, 0.0f},
        {"wall object half turn", arch::ConstraintTypeWall, true, 0.0f, {2.0f}, kPi},
        {"wall object snaps with snap off", arch::ConstraintTypeWall, false, 0.0f, {-2.0f}, kPi},
    };
    for (const YawCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ObjectGripsScene scene;
        scene.settings().setSnap(c.snap);
        const V3 position(2.0f, 3.0f, 0.0f);
        arch::Object* object = scene.addObject(c.type, unitBox(), placedAt(position, c.startYaw));
        scene.select({object});
        scene.rotate(c.angles);

        const math::Transform3& t = object->transform();
        // Compared as an angle, because a drag of -2.0 rounds to minus half a turn, the same
        // heading as the expected kPi.
        EXPECT_NEAR(angleBetweenYaws(c.expectedYaw, yawOf(t)), 0.0f, 1e-5f);
        // A pure turn about +z about the centre of the object's own box.
        EXPECT_NEAR(t.rotation.x, 0.0f, 1e-6f);
        EXPECT_NEAR(t.rotation.y, 0.0f, 1e-6f);
        EXPECT_NEAR(t.position.x, position.x, 1e-4f);
        EXPECT_NEAR(t.position.y, position.y, 1e-4f);
        // One notification per drag, also for the case with two moves.
        EXPECT_EQ(scene.notifications.rotated, 1);
    }
}

// The steps of a drag replace each other: the last angle decides, and one
// undo puts the object back.
TEST(ObjectGripsRotation, EachStepStartsFromThePress)
{
    ObjectGripsScene scene;
    scene.settings().setSnap(false);
    arch::Object* object = scene.addObject(arch::ConstraintTypeWallCollision, unitBox(), placedAt(V3(1, 1, 0)));
    scene.select({object});
    scene.rotate({0.4f, 0.5f, 0.6f});
    // Steps that added up would give 0.4 + 0.5 + 0.6 = 1.5 instead.
    EXPECT_NEAR(yawOf(object->transform()), 0.6f, 1e-5f);
    scene.application().undo();
    EXPECT_NEAR(yawOf(object->transform()), 0.0f, 1e-6f);
}

TEST(ObjectGripsRotation, SeveralElementsTurnAboutTheirUnionWithoutSnapping)
{
    // The second pass leaves out the release, so endPan alone has to finish the drag with the same
    // result.
    for (const bool releaseIt : {true, false})
    {
        SCOPED_TRACE(releaseIt ? "released" : "never released");
        ObjectGripsScene scene;
        scene.settings().setSnap(true);
        // Cleared after setSnap, so that the final check sees just what the drag itself writes.
        scene.snapWatch.changes.clear();
        // Boxes from x 0.5 to 1.5 and 3.5 to 4.5 (y -0.25 to 0.25, and 1.75
        // to 2.25): the union's centre is (2.5, 1).
        arch::Object* left =
            scene.onGround(scene.addObject(arch::ConstraintTypeWallCollision, unitBox(), placedAt(V3(1, 0, 0))));
        arch::Plan* plan = scene.addPlan(math::AABB3(V3(-0.5f, -0.25f, 0.0f), V3(0.5f, 0.25f, 0.0f)),
                                         placedAt(V3(4, 2, 0)));
        scene.select({left, plan});
        testing_support::LogCapture log;

        core::RotateGrip* grip = scene.grips().rotateGrip();
        scene.beginPan();
        scene.grips().rotateGripPressed(grip);
        EXPECT_EQ(log.count(eLogLevelInfo, "start rotate"), 1);
        // The height 0.5 comes from the object, whose box spans z 0 to 1; the plan is flat at z 0.
        expectNear(grip->pivot(), V3(2.5f, 1.0f, 0.5f));
        // Not a multiple of the step: a snapped turn would end at 0.2618, well outside the
        // tolerances below.
        const float angle = 0.3f;
        scene.grips().rotateGripMoved(grip, angle);
        if (releaseIt)
            scene.grips().rotateGripReleased(grip);
        scene.endPan();

        const float c = std::cos(angle);
        const float s = std::sin(angle);
        // (1, 0) and (4, 2) about (2.5, 1), unsnapped.
        expectNear(left->transform().position, V3(2.5f - 1.5f * c + 1.0f * s, 1.0f - 1.0f * c - 1.5f * s, 0.0f), 1e-4f);
        expectNear(plan->transform().position, V3(2.5f + 1.5f * c - 1.0f * s, 1.0f + 1.0f * c + 1.5f * s, 0.0f), 1e-4f);
        EXPECT_NEAR(yawOf(left->transform()), angle, 1e-5f);
        EXPECT_NEAR(yawOf(plan->transform()), angle, 1e-5f);
        // The user's setting is never written, and stays on for the next drag.
        EXPECT_TRUE(scene.snapWatch.changes.empty());
        EXPECT_TRUE(scene.settings().getSnap());
    }
}

// The two-finger gesture drives the rotation without a handle: it turns
// about the same centre.
TEST(ObjectGripsRotation, GestureWithoutHandleTurnsAboutTheUnion)
{
    ObjectGripsScene scene;
    scene.settings().setSnap(false);
    arch::Object* left = scene.addObject(arch::ConstraintTypeWallCollision, unitBox(), placedAt(V3(1, 0, 0)));
    arch::Object* right = scene.addObject(arch::ConstraintTypeWallCollision, unitBox(), placedAt(V3(3, 0, 0)));
    scene.select({left, right});
    scene.beginPan();
    scene.grips().rotateGripPressed(nullptr);
    scene.grips().rotateGripMoved(nullptr, 0.5f * kPi);
    scene.endPan();
    // The boxes span x 0.5 to 3.5, so the centre is (2, 0), and a quarter turn takes the offset
    // (-1, 0) to (0, -1).
    expectNear(left->transform().position, V3(2, -1, 0), 1e-4f);
    expectNear(right->transform().position, V3(2, 1, 0), 1e-4f);
}

// Attached to a wall turned by atan(1/4), the object snaps its yaw relative
// to the wall's side, not to the world's axes.
TEST(ObjectGripsRotation, AttachedObjectSnapsRelativeToItsSurface)
{
    ObjectGripsScene scene;
    scene.settings().setSnap(true);
    scene.application().beginCommandGroup("ObjectGripsRotation::wall", false);
    arch_test::PlanBuilder builder(scene.storey());
    arch_test::PlanBuilder::Line line;
    // The slope, about 0.245, lies 0.0168 short of one step, and the last check's limit of 0.01
    // depends on that gap. A wall at a whole number of steps could not tell the two ways of
    // snapping apart.
    line.points = {{0.0f, 0.0f}, {8.0f, 2.0f}};
    builder.draw(line);
    scene.application().endCommandGroup();
    scene.harness.frame();

    std::vector<arch::ConstraintSurface> surfaces;
    scene.storey().collectConstraintSurfaces(true, false, false, false, false, false, false, false, false, false,
                                             false, false, false, false, false, V3(0.0f), false, nullptr, surfaces);
    // Points into surfaces, which must not change while side is in use. The last upright surface
    // with an element wins.
    const arch::ConstraintSurface* side = nullptr;
    for (const arch::ConstraintSurface& surface : surfaces)
        if (surface.element && std::fabs(surface.plane.normal.z) < 1e-3f)
            side = &surface;
    ASSERT_NE(side, nullptr);
    const float surfaceYaw = yawOf(math::Transform3(V3(0.0f), side->frameRotation(), V3(1.0f)));
    // The world yaw is the surface's plus 0.1.
    arch::Object* object = scene.addObject(arch::ConstraintTypeFlyingAllowed, unitBox(),
                                           placedAt(V3(4, 1, 1), surfaceYaw + 0.1f));
    arch::ObjectConstraint2 record(side->element, side->id, math::Transform3());
    // Fills the record's transform relative to the surface from the object's world placement; the
    // identity given above is just a start value.
    record.setWorldTransform(object->localBox(), object->transform());
    object->setConstraints2WithoutCommand({record});
    const float relative = yawOf(object->constraints2().front().transform);
    // The surface's share of the world yaw, read back from the stored record so that the
    // expectation follows the frame the constraint really uses.
    const float offset = yawOf(object->transform()) - relative;
    scene.select({object});
    scene.rotate({0.3f});

    // Relative yaw 0.1 + 0.3 snaps to two steps.
    const float turned = yawOf(object->transform());
    // 0.4 is 1.53 steps and rounds to two; rounding the turn of 0.3 alone would give one step on
    // top of the 0.1.
    EXPECT_NEAR(angleBetweenYaws(offset + 2.0f * kStep, turned), 0.0f, 1e-4f);
    // Snapped to the world's axes it would not be.
    EXPECT_GT(std::fabs(angleBetweenYaws(std::round(turned / kStep) * kStep, turned)), 0.01f);
}
} // namespace
} // namespace objectgripstest
