// The scale handles' drags stretching selected objects and plans.
#include "ObjectGripsFixture.h"

#include "Core/EEditionModeState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace objectgripstest
{
namespace
{
const V3 kPlusX(1.0f, 0.0f, 0.0f);
const V3 kMinusX(-1.0f, 0.0f, 0.0f);
const V3 kMinusY(0.0f, -1.0f, 0.0f);
const V3 kUp(0.0f, 0.0f, 1.0f);
const float kDiagonal = std::sqrt(0.5f);
const V3 kCorner(kDiagonal, kDiagonal, 0.0f);

// Member positions of the handles by direction code: 0 at 0, 1 at 1, 2 at
// 2, corner 4 at 4.
constexpr size_t kAxisGrip = 0;
constexpr size_t kSideGrip = 1;
constexpr size_t kVerticalGrip = 2;
constexpr size_t kCornerGrip = 4;

struct ScaleCase
{
    const char* name;
    arch::EConstraintType type;
    core::EEditionModeState mode;
    V3 startScale;
    size_t grip;
    V3 direction;
    std::vector<V3> projected;
    std::vector<V3> raw;
    V3 expectedPosition;
    V3 expectedScale;
};

// The 1 x 0.5 x 1 box at (2, 3, 0): x from 1.5 to 2.5, y from 2.75 to 3.25,
// z from 0 to 1.
TEST(ObjectGripsScaling, FacesMoveByTheDragWithinTheLimits)
{
    const auto wallCollision = arch::ConstraintTypeWallCollision;
    const auto plan2D = core::eEditionModeState2D;
    const auto view3D = core::eEditionModeState3D;
    const V3 one(1.0f, 1.0f, 1.0f);
    const std::vector<ScaleCase> cases = {
        {"+x grows, min face fixed", wallCollision, plan2D, one, kAxisGrip, kPlusX, {V3(1, 0, 0)}, {},
         V3(2.5f, 3, 0), V3(2, 1, 1)},
        {"-x grows, max face fixed", wallCollision, plan2D, one, kAxisGrip, kMinusX, {V3(-1, 0, 0)}, {},
         V3(1.5f, 3, 0), V3(2, 1, 1)},
        {"shrinking stops at a fifth", wallCollision, plan2D, one, kAxisGrip, kPlusX, {V3(-5, 0, 0)}, {},
         V3(1.6f, 3, 0), V3(0.2f, 1, 1)},
        {"steps do not add up", wallCollision, plan2D, one, kAxisGrip, kPlusX,
         {V3(0.5f, 0, 0), V3(1, 0, 0), V3(1, 0, 0)}, {}, V3(2.5f, 3, 0), V3(2, 1, 1)},
        {"height grows from the base", wallCollision, view3D, one, kVerticalGrip, kUp, {V3(0, 0, 1)}, {},
         V3(2, 3, 0), V3(1, 1, 2)},
        {"corner in the plan keeps ratio and height", wallCollision, plan2D, one, kCornerGrip, kCorner,
         {V3(0.5f, 0.5f, 0)}, {}, V3(2.25f, 3.125f, 0), V3(1.5f, 1.5f, 1)},
        {"corner in 3D scales the height too", wallCollision, view3D, one, kCornerGrip, kCorner,
         {V3(0.5f, 0.5f, 0)}, {}, V3(2.25f, 3.125f, 0), V3(1.5f, 1.5f, 1.5f)},
        {"roof corner takes the raw delta uncoupled", arch::ConstraintTypeRoof, plan2D, one, kCornerGrip, kCorner,
         {V3(0.35f, 0.35f, 0)}, {V3(0.5f, 0.2f, 0)}, V3(2.25f, 3.1f, 0), V3(1.5f, 1.4f, 1)},
        {"mirrored object stays mirrored", wallCollision, plan2D, V3(-1, 1, 1), kAxisGrip, kPlusX, {V3(1, 0, 0)},
         {}, V3(2.5f, 3, 0), V3(-2, 1, 1)},
    };
    for (const ScaleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ObjectGripsScene scene;
        scene.settings().setSnap(false);
        scene.application().setEditionModeState(c.mode);
        arch::Object* object = scene.addObject(c.type, unitBox(), placedAt(V3(2, 3, 0), 0.0f, c.startScale));
        scene.select({object});
        scene.scale(scene.pointScaleGrip(c.grip, c.direction), c.projected, c.raw);
        expectNear(object->transform().position, c.expectedPosition);
        expectNear(object->transform().scale, c.expectedScale);
        EXPECT_EQ(scene.notifications.translated, 1);
    }
}

// A turned object stretches along its own axes: the handle along world +y
// drives the local x axis of an object turned a quarter turn.
TEST(ObjectGripsScaling, TurnedObjectStretchesInItsOwnFrame)
{
    ObjectGripsScene scene;
    scene.settings().setSnap(false);
    arch::Object* object =
        scene.addObject(arch::ConstraintTypeWallCollision, unitBox(), placedAt(V3(2, 3, 0), 0.5f * kPi));
    scene.select({object});
    scene.scale(scene.pointScaleGrip(kAxisGrip, V3(0, 1, 0)), {V3(0, 1, 0)});
    // Local x from -0.5 to 0.5 runs along world y from 2.5 to 3.5; the end
    // at 2.5 stays.
    expectNear(object->transform().position, V3(2, 3.5f, 0));
    expectNear(object->transform().scale, V3(2, 1, 1));
}

TEST(ObjectGripsScaling, PlanScalesByTheSameRules)
{
    ObjectGripsScene scene;
    scene.settings().setSnap(true);
    // A flat plan: its zero height is widened so that it can be scaled.
    arch::Plan* plan = scene.addPlan(math::AABB3(V3(-1, -1, 0), V3(1, 1, 0)), placedAt(V3(0, 0, 0)));
    scene.select({plan});
    scene.scale(scene.pointScaleGrip(kAxisGrip, kPlusX), {V3(1, 0, 0)});
    expectNear(plan->transform().position, V3(0.5f, 0, 0));
    expectNear(plan->transform().scale, V3(1.5f, 1, 1));
    scene.scale(scene.pointScaleGrip(kAxisGrip, kMinusX), {V3(10, 0, 0)});
    // Down to a fifth of the catalogue width, the max face (x 2) fixed.
    expectNear(plan->transform().scale, V3(0.2f, 1, 1));
    expectNear(plan->transform().position, V3(1.8f, 0, 0));
}

// With snapping on, a face brought within the snap distance of a wall side
// lands on it; the side is shown during the drag and no more after it.
TEST(ObjectGripsScaling, FaceSnapsOntoANearWallSide)
{
    ObjectGripsScene scene;
    scene.settings().setSnap(true);
    // The wall along x from 0 to 4, 0.2 thick: its side faces +y at y 0.1.
    scenetest::drawWallAlongX(scene.application(), *scene.scene().architectureSiteManager()->architectureSite(),
                              "ObjectGripsScaling::wall");
    scene.harness.frame();
    arch::Object* object = scene.addObject(arch::ConstraintTypeWallCollision, unitBox(), placedAt(V3(2, 1, 0)));
    scene.select({object});
    const float reach = scene.scene().snapDistance(object->transform().position);
    ASSERT_GT(reach, 0.0f);
    // The -y face, at 0.75, is dragged to within half the reach of the side.
    const float gap = std::min(0.05f, 0.5f * reach);
    core::ScaleGrip* grip = scene.pointScaleGrip(kSideGrip, kMinusY);
    scene.beginPan();
    scene.grips().scaleGripPressed(grip);
    scene.grips().scaleGripMoved(grip, V3(0, -(0.65f - gap), 0), V3(0, -(0.65f - gap), 0));
    const std::vector<arch::ConstraintSurface> shown = scene.scene().constraintSurfaces();
    scene.grips().scaleGripReleased(grip);
    scene.endPan();

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown.front().plane.normal.y, 1.0f, 1e-5f);
    EXPECT_TRUE(scene.scene().constraintSurfaces().empty());
    const math::Transform3& t = object->transform();
    // The min face on the side, the max face (1.25) where it was.
    EXPECT_NEAR(t.position.y - 0.25f * t.scale.y, 0.1f, 1e-4f);
    EXPECT_NEAR(t.position.y + 0.25f * t.scale.y, 1.25f, 1e-4f);
}

// Out of the reach, or with snapping off, the face stays where it was
// dragged and nothing is shown.
TEST(ObjectGripsScaling, NoSnapOutOfReachOrWhenOff)
{
    for (const bool snap : {true, false})
    {
        SCOPED_TRACE(snap ? "far" : "snap off");
        ObjectGripsScene scene;
        scene.settings().setSnap(snap);
        scenetest::drawWallAlongX(scene.application(), *scene.scene().architectureSiteManager()->architectureSite(),
                                  "ObjectGripsScaling::wall");
        scene.harness.frame();
        arch::Object* object = scene.addObject(arch::ConstraintTypeWallCollision, unitBox(), placedAt(V3(2, 20, 0)));
        scene.select({object});
        const float reach = scene.scene().snapDistance(object->transform().position);
        const float stop = snap ? 0.1f + 2.0f * reach + 0.01f : 0.12f;
        core::ScaleGrip* grip = scene.pointScaleGrip(kSideGrip, kMinusY);
        scene.beginPan();
        scene.grips().scaleGripPressed(grip);
        scene.grips().scaleGripMoved(grip, V3(0, stop - 19.75f, 0), V3(0, stop - 19.75f, 0));
        EXPECT_TRUE(scene.scene().constraintSurfaces().empty());
        scene.grips().scaleGripReleased(grip);
        scene.endPan();
        const math::Transform3& t = object->transform();
        EXPECT_NEAR(t.position.y - 0.25f * t.scale.y, stop, 1e-4f);
    }
}
} // namespace
} // namespace objectgripstest
