/*
 * Checks where the handles and dimension lines of selected objects sit and when they show. The
 * tests share one path: add objects to a scene, set the edition mode, scaling or validity, select,
 * call place(), then read visibility and node transforms back. Expected positions are worked out
 * anew from the object's box, its yaw and the scene's world scale, so no fixed coordinates are
 * compared. Table-driven tests build a new scene for each row, so no selection or camera state
 * passes from one row to the next. Changes made after place() are read back only once the grips'
 * dirty value has been fetched.
 */
#include "SelectionContourFixture.h"

#include "Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace gripplacementtest
{
namespace
{
using objectgripstest::placedAt;
using selectioncontourtest::boxOf;
using selectioncontourtest::ContourScene;
using selectioncontourtest::V3;

// Looser than the 1e-5 used for angles and flat axes, since positions add up scaled offsets and a
// rotation in float.
constexpr float kGripTolerance = 2e-4f;
constexpr float kGripPi = 3.14159265f;

// The member positions of the scale handles by direction code.
size_t memberOf(int code)
{
    // The grips are stored by position while the tests speak in direction codes, and codes such as
    // 17 are not positions, so the position has to be searched for.
    const auto& codes = core::SceneManager::ObjectGrips::kScaleGripIndices;
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code)
            return i;
    // A code that is not listed gives the size, one past the last valid position, so callers must
    // pass only codes from the table.
    return codes.size();
}

// Collects the codes of the scale handles that want to be seen. Being a set, the result compares
// without regard to storage order, and an extra handle fails a test just as a lacking one does.
std::set<int> visibleScaleCodes(ContourScene& scene)
{
    std::set<int> codes;
    for (size_t i = 0; i < core::SceneManager::ObjectGrips::kScaleGripCount; ++i)
        if (scene.grips().scaleGrip(i)->wantsVisible())
            codes.insert(core::SceneManager::ObjectGrips::kScaleGripIndices[i]);
    return codes;
}

math::Quaternion yawTurn(float yaw)
{
    // A turn about +z takes half the angle, with w given first: a yaw of 0.5 becomes about (0.969,
    // 0, 0, 0.247).
    return math::Quaternion(std::cos(yaw * 0.5f), 0.0f, 0.0f, std::sin(yaw * 0.5f));
}
} // namespace

// Which scale handles show in scaling mode, by the object's type, its
// surface records and the view.
TEST(GripPlacement, ScaleHandlesFollowBlockedSidesTypeAndView)
{
    struct Case
    {
        const char* name;
        arch::EConstraintType type;
        const char* surface; // null: no record
        core::EEditionModeState mode;
        bool scaling;
        std::set<int> visible;
    };
    // Codes 0 to 7 are the flat handles, 8 points up and 17 down. The wall side case loses 2, 4
    // and 6, the three whose direction has a +y part. The vertical handles appear only in the 3D
    // rows: 8 for the object on the ground, 17 for the ceiling object, both for the roof object.
    const std::vector<Case> cases = {
        {"free object in the plan", arch::ConstraintTypeWallCollision, nullptr, core::eEditionModeState2D, true,
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"on the ground in 3D", arch::ConstraintTypeWallCollision, "Ground", core::eEditionModeState3D, true,
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"on a wall side blocks +Y", arch::ConstraintTypeWallCollision, "wallSide", core::eEditionModeState2D, true,
         {0, 1, 3, 5, 7}},
        {"wall object blocks nothing", arch::ConstraintTypeWall, "wallSide", core::eEditionModeState2D, true,
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"ceiling object in 3D", arch::ConstraintTypeRoomCeiling, nullptr, core::eEditionModeState3D, true,
         {0, 1, 2, 3, 4, 5, 6, 7, 17}},
        {"roof object in 3D", arch::ConstraintTypeRoof, nullptr, core::eEditionModeState3D, true,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 17}},
        {"not scaling", arch::ConstraintTypeWallCollision, nullptr, core::eEditionModeState3D, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ContourScene scene;
        scene.application().setEditionModeState(c.mode);
        arch::Object* object = scene.addObject(c.type, boxOf(2.0f, 1.0f), placedAt(V3(1.0f, 1.0f, 0.0f)));
        if (c.surface)
            object->setConstraints2WithoutCommand({arch::ObjectConstraint2(
                nullptr, c.surface, math::Transform3(V3(0.0f, 0.0f, 0.0f), math::Quaternion::IDENTITY,
                                                     V3(1.0f, 1.0f, 1.0f)))});
        // The flag is set before select() and place(), so the placement already sees whether the
        // object is being scaled.
        scene.setScaling(object, c.scaling);
        scene.select({object});
        scene.place();
        EXPECT_EQ(visibleScaleCodes(scene), c.visible);
        // The move handle gives way to the scale handles.
        EXPECT_NE(scene.translateShown(), c.scaling);
    }
}

// Node positions and turns of every scale handle around one turned object.
TEST(GripPlacement, ScaleHandlesSitAroundATurnedObject)
{
    ContourScene scene;
    // A yaw other than zero makes the object's axes differ from the world's, so an offset applied
    // in the wrong frame shows up as a wrong position.
    const float yaw = 0.5f;
    const V3 position(2.0f, 1.0f, 0.0f);
    arch::Object* object =
        scene.addObject(arch::ConstraintTypeWallCollision, boxOf(6.0f, 4.0f, 2.0f), placedAt(position, yaw));
    scene.setScaling(object, true);
    scene.select({object});
    scene.place();

    // The scale is taken at the height of the object's pivot, not at its base. It turns the handle
    // offsets below into world lengths, so they follow the view.
    const float s = scene.worldScale(V3(position.x, position.y, object->getLocalPivot().z));
    const math::Quaternion r = yawTurn(yaw);
    const auto world = [&](float x, float y) { return position + r.rotate(V3(x, y, 0.0f)); };
    // Directions are only rotated, while world() also adds the object's position; mixing the two
    // would shift an axis by (2, 1).
    const auto turned = [&](float x, float y, float z) { return r.rotate(V3(x, y, z)); };
    // Outer ring corners in the object's frame: 3 + 19s out on x, 2 + 19s on y.
    const float ox = 3.0f + 19.0f * s;
    const float oy = 2.0f + 19.0f * s;
    // A side handle stands 40s beyond the outer ring, so the +x one is 3 + 59s from the centre. A
    // corner handle goes out 20s on each axis, which puts code 6 at (3 + 39s, 2 + 39s) before the
    // turn.
    const float side = 40.0f * s;
    const float corner = 20.0f * s;
    struct Expected
    {
        int code;
        V3 position;
        V3 axis;
    };
    // The last two rows stay over the object's centre: the box is 2 high, so code 8 sits 9s above
    // its top and code 17 sits 9s below its base. Yaw leaves their axes as they are.
    const std::vector<Expected> table = {
        {0, world(-ox - side, 0.0f), turned(-1.0f, 0.0f, 0.0f)},
        {1, world(ox + side, 0.0f), turned(1.0f, 0.0f, 0.0f)},
        {2, world(0.0f, oy + side), turned(0.0f, 1.0f, 0.0f)},
        {3, world(0.0f, -oy - side), turned(0.0f, -1.0f, 0.0f)},
        {4, world(-ox - corner, oy + corner), turned(-1.0f, 1.0f, 0.0f)},
        {6, world(ox + corner, oy + corner), turned(1.0f, 1.0f, 0.0f)},
        {5, world(-ox - corner, -oy - corner), turned(-1.0f, -1.0f, 0.0f)},
        {7, world(ox + corner, -oy - corner), turned(1.0f, -1.0f, 0.0f)},
        {8, V3(position.x, position.y, 2.0f + 9.0f * s), V3(0.0f, 0.0f, 1.0f)},
        {17, V3(position.x, position.y, -9.0f * s), V3(0.0f, 0.0f, -1.0f)},
    };
    for (const Expected& e : table)
    {
        SCOPED_TRACE("scale handle " + std::to_string(e.code));
        const math::Transform3& t = scene.scaleGripNode(memberOf(e.code))->transform.value();
        EXPECT_NEAR(t.position.x, e.position.x, kGripTolerance);
        EXPECT_NEAR(t.position.y, e.position.y, kGripTolerance);
        // Height is compared only for the vertical handles; for the flat ones the table's z is
        // merely the object's own and is not a requirement.
        if (e.code == 8 || e.code == 17)
        {
            EXPECT_NEAR(t.position.z, e.position.z, kGripTolerance);
        }
        // The handle's +z points outwards, a corner handle along the unnormalised diagonal.
        const V3 axis = t.rotation.rotate(V3(0.0f, 0.0f, 1.0f));
        // The corner directions in the table have length √2, while a rotated unit vector has
        // length 1. Scaling (1, 1, 0) down gives about (0.707, 0.707, 0) before the turn.
        const V3 expected = e.axis * (1.0f / e.axis.length());
        objectgripstest::expectNear(axis, expected, 1e-4f);
        // The flat handles must not tilt out of the plan, which is held to a tighter bound than
        // the direction as a whole.
        if (e.code < 8)
        {
            EXPECT_NEAR(axis.z, 0.0f, 1e-5f);
        }
    }

    // The rotate handle moves off the corner scale handle by 130 of its sizes.
    const float g = 130.0f * scene.grips().scaleGrip(0)->scale().x;
    // The start is the band corner, 14s outside the box. The diagonal is left unnormalised, so g
    // is added in full on both axes and the point in the object's frame is (3 + 14s + g, 2 + 14s +
    // g).
    const V3 band = world(3.0f + 14.0f * s, 2.0f + 14.0f * s) + turned(1.0f, 1.0f, 0.0f) * g;
    EXPECT_NEAR(scene.rotateGripPosition().x, band.x, kGripTolerance);
    EXPECT_NEAR(scene.rotateGripPosition().y, band.y, kGripTolerance);
}

// The move handle takes the band corner towards the lower right of the view,
// never the rotate handle's (+,+).
TEST(GripPlacement, MoveHandleTakesTheLowerRightCorner)
{
    struct Case
    {
        float cameraYawDegrees;
        float depth;
        int corner; // 0 (-,-), 1 (+,-), 3 (-,+)
    };
    // The view's lower right lies at the camera yaw minus 45 degrees: 0 gives (+,-), 180 gives
    // (-,+) and 270 gives (-,-). At 45 and 135 it falls on an axis, midway between two corners,
    // and the one that is not (+,+) is expected.
    const std::vector<Case> cases = {
        {0.0f, 4.0f, 1}, {45.0f, 4.0f, 1}, {135.0f, 4.0f, 3}, {180.0f, 4.0f, 3}, {200.0f, 4.0f, 3},
        {270.0f, 4.0f, 0},
        // An inner rectangle under 0.3 on a side takes (+,-) whatever the view.
        {180.0f, 0.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.cameraYawDegrees) + " degrees, depth " + std::to_string(c.depth));
        ContourScene scene;
        const V3 position(3.0f, 2.0f, 0.0f);
        arch::Object* object =
            scene.addObject(arch::ConstraintTypeWallCollision, boxOf(6.0f, c.depth), placedAt(position));
        // The camera hangs 30 above the object's centre and turns about the vertical, so the yaw
        // alone decides which corner is the lower right.
        scene.cameras().setCameraTransform(math::Transform3(
            V3(position.x, position.y, 30.0f), yawTurn(c.cameraYawDegrees * kGripPi / 180.0f), V3(1.0f, 1.0f, 1.0f)));
        scene.select({object});
        scene.place();
        const float s = scene.worldScale(V3(position.x, position.y, object->getLocalPivot().z));
        if (c.depth == 0.0f)
        {
            // Makes sure the flat object really is under the 0.3 limit at this scale. Otherwise
            // 180 degrees would rightly give corner 3, as it does for depth 4, and the row would
            // test nothing.
            ASSERT_LT(18.0f * s, 0.3f);
        }
        const float half = c.depth * 0.5f;
        // The order (-,-), (+,-), (+,+), (-,+) must match the numbers in Case::corner. The object
        // is unturned and centred on (3, 2) with width 6, so x runs from 0 to 6 before the 14s
        // margin.
        const V3 band[4] = {V3(0.0f - 14.0f * s, 2.0f - half - 14.0f * s, 0.0f),
                            V3(6.0f + 14.0f * s, 2.0f - half - 14.0f * s, 0.0f),
                            V3(6.0f + 14.0f * s, 2.0f + half + 14.0f * s, 0.0f),
                            V3(0.0f - 14.0f * s, 2.0f + half + 14.0f * s, 0.0f)};
        const V3 at = scene.translateGripPosition();
        EXPECT_NEAR(at.x, band[c.corner].x, kGripTolerance);
        EXPECT_NEAR(at.y, band[c.corner].y, kGripTolerance);
        EXPECT_TRUE(scene.translateShown());
    }
}

// Takes one selected object through a camera move and then a rotate drag. The camera move hides
// both handles, whereas the drag hides only the move handle.
TEST(GripPlacement, HandlesHideWhileTheCameraMovesOrTheRotationRuns)
{
    ContourScene scene;
    arch::Object* object =
        scene.addObject(arch::ConstraintTypeWallCollision, boxOf(2.0f, 2.0f), placedAt(V3(1.0f, 1.0f, 0.0f)));
    scene.select({object});
    scene.place();
    // Both handles have to show at the start, or finding them hidden later would prove nothing.
    ASSERT_TRUE(scene.grips().rotateGrip()->wantsVisible());
    ASSERT_TRUE(scene.translateShown());

    scene.cameras().moving.set(true);
    // The value is discarded: the read is there to bring the handles up to date with the changed
    // flag, as place() is not called again.
    scene.grips().dirty.get();
    EXPECT_FALSE(scene.grips().rotateGrip()->wantsVisible());
    EXPECT_FALSE(scene.translateShown());

    scene.cameras().moving.set(false);
    scene.grips().dirty.get();
    EXPECT_TRUE(scene.grips().rotateGrip()->wantsVisible());
    EXPECT_TRUE(scene.translateShown());

    // The move handle gives way while the rotate handle is dragged.
    core::RotateGrip& rotate = *scene.grips().rotateGrip();
    // The pan opens the command group in which a drag runs, so it comes before the press and ends
    // after the release.
    scene.beginPan();
    // The press lands on the handle's own position, as a user's would.
    rotate.pressed(scene.rotateGripPosition());
    scene.grips().dirty.get();
    EXPECT_FALSE(scene.translateShown());
    EXPECT_TRUE(rotate.wantsVisible());
    rotate.released();
    scene.endPan();
    scene.grips().dirty.get();
    EXPECT_TRUE(scene.translateShown());
}

// Every selected element has its say: one dormer or roof-hung object in the
// selection removes the rotate handle, one blocked side removes its scale
// handles, whatever the selection order.
TEST(GripPlacement, HandleConditionsCombineOverTheWholeSelection)
{
    // Running both orders catches a condition that lets the first or the last element decide
    // alone.
    for (const bool restrictedFirst : {true, false})
    {
        SCOPED_TRACE(restrictedFirst ? "restricted element first" : "restricted element last");
        ContourScene scene;
        arch::Object* free =
            scene.addObject(arch::ConstraintTypeWallCollision, boxOf(1.0f, 1.0f), placedAt(V3(0.0f, 0.0f, 0.0f)));
        arch::Object* dormer =
            scene.addObject(arch::eConstraintTypeDormer, boxOf(1.0f, 1.0f), placedAt(V3(3.0f, 0.0f, 0.0f)));
        arch::Object* onWall =
            scene.addObject(arch::ConstraintTypeWallCollision, boxOf(1.0f, 1.0f), placedAt(V3(0.0f, 3.0f, 0.0f)));
        onWall->setConstraints2WithoutCommand({arch::ObjectConstraint2(
            nullptr, "wallSide", math::Transform3(V3(0.0f, 0.0f, 0.0f), math::Quaternion::IDENTITY,
                                                  V3(1.0f, 1.0f, 1.0f)))});
        for (arch::Object* o : {free, dormer, onWall})
            scene.setScaling(o, true);

        // Both selections hold the same two elements, so only their order differs between the two
        // runs.
        scene.select(restrictedFirst ? std::vector<arch::Element*>{dormer, free}
                                     : std::vector<arch::Element*>{free, dormer});
        scene.place();
        EXPECT_FALSE(scene.grips().rotateGrip()->wantsVisible());

        scene.select(restrictedFirst ? std::vector<arch::Element*>{onWall, free}
                                     : std::vector<arch::Element*>{free, onWall});
        scene.place();
        // Two elements are selected here as well, so the rotate handle's absence above comes from
        // the dormer and not from the number of elements.
        EXPECT_TRUE(scene.grips().rotateGrip()->wantsVisible());
        // The free object alone would show all eight flat handles; the blocked +y side of the
        // other takes 2, 4 and 6 away for both.
        EXPECT_EQ(visibleScaleCodes(scene), (std::set<int>{0, 1, 3, 5, 7}));
    }
}

// The dimension lines measure one valid object in the plan view.
TEST(GripPlacement, DimensionLinesShowForOneValidObjectInThePlan)
{
    struct Case
    {
        const char* name;
        core::EEditionModeState mode;
        arch::EConstraintType type;
        bool valid;
        bool withPlan;
        bool measured;
        // One entry per dimension line, read by index up to kDimensionCount, so each list needs at
        // least that many entries.
        std::vector<bool> shown;
    };
    const std::vector<bool> all(6, true);
    const std::vector<bool> none(6, false);
    const std::vector<Case> cases = {
        {"object in the plan", core::eEditionModeState2D, arch::ConstraintTypeWallCollision, true, false, true, all},
        {"object in 3D", core::eEditionModeState3D, arch::ConstraintTypeWallCollision, true, false, true, none},
        {"invalid object", core::eEditionModeState2D, arch::ConstraintTypeWallCollision, false, false, true, none},
        {"wall object", core::eEditionModeState2D, arch::ConstraintTypeWall, true, false, true,
         {true, false, true, true, true, true}},
        {"object with a plan", core::eEditionModeState2D, arch::ConstraintTypeWallCollision, true, true, false, none},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ContourScene scene;
        scene.application().setEditionModeState(c.mode);
        // A negative yaw checks the sign of the turn as well as its size.
        const float yaw = -0.7f;
        arch::Object* object = scene.addObject(c.type, boxOf(2.0f, 1.0f), placedAt(V3(2.0f, 3.0f, 0.0f), yaw));
        object->setValid(c.valid);
        std::vector<arch::Element*> selection{object};
        if (c.withPlan)
            selection.push_back(scene.addPlan(boxOf(1.0f, 1.0f), placedAt(V3(6.0f, 0.0f, 0.0f))));
        scene.select(selection);
        scene.place();
        for (size_t i = 0; i < core::SceneManager::ObjectGrips::kDimensionCount; ++i)
        {
            EXPECT_EQ(scene.dimensionShown(i), c.shown[i]) << i;
            // Checked for every line, hidden ones included, as a hidden line may still hold its
            // object.
            EXPECT_EQ(scene.grips().dimension(i)->objectEntity() != nullptr, c.measured) << i;
        }
        if (c.measured)
        {
            // The size lines turn with the object's yaw only.
            const math::Transform3& a = scene.grips().dimension(0)->sceneNode.value()->transform.value();
            objectgripstest::expectNear(a.position, V3(2.0f, 3.0f, 0.0f));
            EXPECT_NEAR(objectgripstest::yawOf(a), yaw, 1e-5f);
            // The line's node keeps unit scale, so the box's size of 2 by 1 must not appear in its
            // transform.
            objectgripstest::expectNear(a.scale, V3(1.0f, 1.0f, 1.0f));
        }
    }
}
} // namespace gripplacementtest
