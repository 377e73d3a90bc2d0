/*
 * Exercises Storey::placeObjectOnSurfaces, which moves an object's box from a start transform onto
 * nearby surfaces and reports the ones it attached to. Free functions build square surfaces with a
 * plane, a centre and an outline; the fixture holds the solver's arguments as fields, so a test
 * changes those it is about, calls place() and reads the returned transform and `attached`. The
 * fields keep their values between calls within one test, so a setting such as requireOverlap
 * stays on until the test ends, while `attached` is expected to be refilled by each call. gtest
 * builds a new fixture per test, so nothing carries over from one to the next.
 */
#include "LogCapture.h"
#include "NodeFixture.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/Environment.h"
#include "Architecture/Storey.h"
#include "Math/Transform3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using arch::ConstraintSurface;
using arch::Storey;
using testing_support::LogCapture;
using V3 = math::Vector3<float>;

namespace
{
// Centred in x and y but standing on z = 0, so a position is the middle of the box's bottom face
// and a wall touches it 0.5 from that position.
const math::AABB3 UNIT_BOX(V3(-0.5f, -0.5f, 0.0f), V3(0.5f, 0.5f, 1.0f));
// The components are w, x, y, z; for 90 degrees the half angle is 45, whose cosine and sine are
// both sqrt(0.5).
const math::Quaternion QUARTER_TURN_Z(std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f));

// A square surface of side 20 centred on the point of its plane nearest
// `at`, the ring counter-clockwise seen from the side the normal points to.
ConstraintSurface surface(const std::string& id, const V3& normalIn, const V3& at, arch::Element* owner = nullptr)
{
    const V3 normal = normalIn.normalized(1e-7f);
    ConstraintSurface s;
    s.element = owner;
    s.id = id;
    // The offset makes the plane equation zero at `at`: a wall facing +x at x = -0.9 gets the
    // offset 0.9.
    s.plane = math::Plane(normal, -normal.dot(at));
    s.center = at;
    // A horizontal surface has a normal parallel to z, so this cross product vanishes and gives no
    // direction; the x axis then stands in for it.
    V3 u = normal.cross(V3(0.0f, 0.0f, 1.0f)).normalized(1e-3f);
    if (u == V3::ZERO)
        u = V3(1.0f, 0.0f, 0.0f);
    // With this order u x v equals the normal, which is what makes the ring below run
    // counter-clockwise from the front.
    const V3 v = normal.cross(u);
    math::Polygon3 square;
    square.outer = {at - u * 10.0f - v * 10.0f, at + u * 10.0f - v * 10.0f, at + u * 10.0f + v * 10.0f,
                    at - u * 10.0f + v * 10.0f};
    s.polygons.push_back(square);
    return s;
}

// The centre height 0.5 is the middle of UNIT_BOX, so the outline covers y from -10 to 10 and z
// from -9.5 to 10.5, well around a box near the origin.
ConstraintSurface wallFacingX(float x, arch::Element* owner = nullptr)
{
    return surface("eNodeAnchorSideLeft_side", V3(1.0f, 0.0f, 0.0f), V3(x, 0.0f, 0.5f), owner);
}

ConstraintSurface wallFacingY(float y, arch::Element* owner = nullptr)
{
    return surface("eNodeAnchorSideRight_side", V3(0.0f, 1.0f, 0.0f), V3(0.0f, y, 0.5f), owner);
}

// Looks at all ten components, since a NaN or infinity in the rotation or scale would escape a
// check of the position alone.
bool isFinite(const math::Transform3& t)
{
    for (float value : {t.position.x, t.position.y, t.position.z, t.rotation.w, t.rotation.x, t.rotation.y,
                        t.rotation.z, t.scale.x, t.scale.y, t.scale.z})
        if (!std::isfinite(value))
            return false;
    return true;
}

// Keeps the order of the surfaces, because several tests compare the order of attachment and not
// just the set.
std::vector<std::string> ids(const std::vector<ConstraintSurface>& surfaces)
{
    std::vector<std::string> out;
    for (const ConstraintSurface& s : surfaces)
        out.push_back(s.id);
    return out;
}

class PlacementSolver : public arch_test::NodeFixture
{
protected:
    // Passes the one field oneSided for two neighbouring solver flags, so they cannot be varied
    // separately through here. `attached` is handed over as the last call left it.
    math::Transform3 place(const std::vector<ConstraintSurface>& candidates)
    {
        return Storey::placeObjectOnSurfaces(boxWhenFree, boxWhenAttached, &reference, &start, current, ignored,
                                             snapDistance, oneSided, oneSided, requireOverlap, type, orientToWalls,
                                             false, candidates, attached);
    }

    // Captures `this` and reads `box` when called, so a test that assigns another box later is
    // measured with the new one.
    Storey::ObjectBoxFunction boxWhenFree = [this](const ConstraintSurface&, const math::Transform3&) {
        return box;
    };
    // Copied from the member above, which therefore has to be declared first: members are
    // initialised in declaration order.
    Storey::ObjectBoxFunction boxWhenAttached = boxWhenFree;
    math::AABB3 box = UNIT_BOX;
    math::Transform3 start;
    math::Transform3 reference;
    ConstraintSurface current;
    std::vector<arch::Element*> ignored;
    float snapDistance = 1.0f;
    bool oneSided = false;
    bool requireOverlap = false;
    arch::EConstraintType type = arch::ConstraintTypeWallCollision;
    bool orientToWalls = false;
    std::vector<ConstraintSurface> attached;
};

TEST_F(PlacementSolver, NothingToAttachGivesBackTheStartTransform)
{
    start = math::Transform3(V3(1.0f, 2.0f, 3.0f), QUARTER_TURN_Z, V3(1.0f, 2.0f, 1.0f));
    reference = start;
    // A leftover entry, to show that the solver empties the list even when it attaches nothing.
    attached.push_back(wallFacingX(0.0f));
    // The floor lies 0.1 below the object's bottom at z = 3, close enough by distance, yet a
    // horizontal surface on its own is not approached.
    const std::vector<std::vector<ConstraintSurface>> cases = {
        {},
        {surface("floor", V3(0.0f, 0.0f, 1.0f), V3(1.0f, 2.0f, 2.9f))},
        {arch::Environment::groundConstraintSurface()},
    };
    for (const std::vector<ConstraintSurface>& candidates : cases)
    {
        // The empty list has no first element to name, so it needs its own label.
        SCOPED_TRACE(candidates.empty() ? std::string("no candidate") : candidates[0].id);
        EXPECT_EQ(place(candidates), start);
        EXPECT_TRUE(attached.empty());
    }
}

TEST_F(PlacementSolver, AcceptsAWallWithinReachOnTheSidesItAllows)
{
    // The box reaches from x = -0.5 to 0.5 around its position; the wall
    // faces +x.
    struct Case
    {
        const char* name;
        float wallX;
        float startX;
        // With one-sided surfaces the reference transform tells which side the object comes from:
        // starting 0.3 behind the wall is corrected if the reference was in front, and left alone
        // if it was already behind.
        float referenceX;
        bool oneSided;
        bool wallIsCurrent;
        bool accepted;
        // An accepted wall at -0.9 puts the position at -0.9 + 0.5 = -0.4; for a refused wall this
        // equals startX. The limit lies between 0.4 and 0.6 here although snapDistance is 1.
        float endX;
    };
    const Case cases[] = {
        {"two-sided, 0.4 in front", -0.9f, 0.0f, 0.0f, false, false, true, -0.4f},
        {"two-sided, 0.6 in front", -1.1f, 0.0f, 0.0f, false, false, false, 0.0f},
        {"two-sided, 0.4 behind", -0.9f, -0.8f, -0.8f, false, false, true, -0.4f},
        {"one-sided, 0.4 in front", -0.9f, 0.0f, 0.0f, true, false, false, 0.0f},
        {"one-sided, 0.6 in front", -1.1f, 0.0f, 0.0f, true, false, false, 0.0f},
        {"one-sided, 0.3 behind, reference in front", -0.9f, -0.7f, 0.0f, true, false, true, -0.4f},
        {"one-sided, reference already behind", -0.9f, -0.7f, -0.7f, true, false, false, -0.7f},
        {"one-sided, the current surface 0.4 in front", -0.9f, 0.0f, 0.0f, true, true, true, -0.4f},
        {"one-sided, the current surface 0.6 in front", -1.1f, 0.0f, 0.0f, true, true, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        start.position = V3(c.startX, 0.0f, 0.0f);
        reference.position = V3(c.referenceX, 0.0f, 0.0f);
        oneSided = c.oneSided;
        const ConstraintSurface wall = wallFacingX(c.wallX);
        // A default surface stands for having no current one. Being the current surface lifts the
        // one-sided refusal at 0.4 but does not extend the reach to 0.6.
        current = c.wallIsCurrent ? wall : ConstraintSurface();
        const math::Transform3 placed = place({wall});
        EXPECT_EQ(attached.size(), c.accepted ? 1u : 0u);
        EXPECT_NEAR(placed.position.x, c.endX, 1e-5f);
        // Compared exactly, because the move runs along the wall's normal and must leave the other
        // axes untouched.
        EXPECT_EQ(placed.position.y, 0.0f);
        EXPECT_EQ(placed.position.z, 0.0f);
    }
}

TEST_F(PlacementSolver, LaterSurfacesAreApproachedWithinTheAttachedPlanes)
{
    // The nearer wall is attached in the first pass; the second is then
    // reached along its own normal, which lies in the first wall's plane,
    // and a normal differing by less than 0.001 counts as attached already.
    const ConstraintSurface side = wallFacingY(-0.95f);
    const ConstraintSurface almostX = surface("Left_sideOut", V3(1.0f, 0.0f, 0.0005f), V3(-0.95f, 0.0f, 0.5f));

    // The side wall is listed first but is 0.45 away against 0.4, so the order of attachment
    // follows distance and not the list. The ends are -0.9 + 0.5 and -0.95 + 0.5.
    EXPECT_TRUE(place({side, wallFacingX(-0.9f)}).position.equals(V3(-0.4f, -0.45f, 0.0f), 1e-5f));
    EXPECT_EQ(ids(attached), (std::vector<std::string>{"eNodeAnchorSideLeft_side", "eNodeAnchorSideRight_side"}));

    const math::Transform3 placed = place({wallFacingX(-0.9f), almostX});
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0].id, "eNodeAnchorSideLeft_side");
    EXPECT_NEAR(placed.position.x, -0.4f, 1e-5f);
}

TEST_F(PlacementSolver, ObjectsOnSlopesPreferTheSlabOfTheirType)
{
    // Once the slope is attached, floor and top slab are both approached
    // along the slope with the same score; the nearer one would win on
    // distance alone.
    const ConstraintSurface slope = surface("Boolean_b_roof", V3(0.6f, 0.0f, 0.8f), V3(0.0f, 0.0f, -0.3f));
    // Dropping the outline leaves the slab with its plane and centre, so the cases differ in
    // height and id alone.
    auto slab = [](const char* id, float z) {
        ConstraintSurface s = surface(id, V3(0.0f, 0.0f, 1.0f), V3(0.0f, 0.0f, z));
        s.polygons.clear();
        return s;
    };
    const ConstraintSurface nearFloor = slab("floor", -0.2f);
    const ConstraintSurface farFloor = slab("floor", -0.25f);
    const ConstraintSurface nearTopSlab = slab("topSlabTop", -0.2f);
    const ConstraintSurface farTopSlab = slab("topSlabTop", -0.25f);
    struct Case
    {
        const char* name;
        arch::EConstraintType type;
        std::vector<ConstraintSurface> candidates;
        const char* chosen;
    };
    // Each pairing comes in both list orders, so a choice that merely took the first or last
    // candidate would fail. The preferred slab is the farther one, at -0.25 against -0.2.
    const Case cases[] = {
        {"roof, nearer floor first", arch::ConstraintTypeRoof, {slope, nearFloor, farTopSlab}, "topSlabTop"},
        {"roof, nearer floor last", arch::ConstraintTypeRoof, {slope, farTopSlab, nearFloor}, "topSlabTop"},
        {"lamp, nearer top slab first", arch::ConstraintTypeWallCollision, {slope, nearTopSlab, farFloor}, "floor"},
        {"lamp, nearer top slab last", arch::ConstraintTypeWallCollision, {slope, farFloor, nearTopSlab}, "floor"},
    };
    // Wide enough that reach rules out neither slab and the preference has to decide.
    snapDistance = 100.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        type = c.type;
        place(c.candidates);
        // Just one slab follows the slope: both have the same normal, so the second counts as
        // attached already.
        EXPECT_EQ(ids(attached), (std::vector<std::string>{"Boolean_b_roof", c.chosen}));
    }
}

TEST_F(PlacementSolver, OverlapOutranksDistanceAndCanBeRequired)
{
    // The nearer wall stands beside the object: seen along its normal its
    // outline misses the object's footprint.
    ConstraintSurface beside = surface("eNodeAnchorSideLeft_side", V3(1.0f, 0.0f, 0.0f), V3(-0.6f, 20.0f, 0.5f));
    const ConstraintSurface behind = wallFacingX(-0.9f);

    // Both walls share an id and have no owner, so the position tells which was taken: -0.9 + 0.5
    // = -0.4, where the nearer one would give -0.6 + 0.5 = -0.1.
    EXPECT_NEAR(place({beside, behind}).position.x, -0.4f, 1e-5f);
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0], behind);

    // Without a rival the wall beside is still accepted; missing overlap lowers its rank but does
    // not exclude it until overlap is required.
    EXPECT_NEAR(place({beside}).position.x, -0.1f, 1e-5f);
    EXPECT_EQ(attached.size(), 1u);

    requireOverlap = true;
    EXPECT_EQ(place({beside}).position.x, 0.0f);
    EXPECT_TRUE(attached.empty());

    // A surface wound clockwise as seen from its front is overlapped alike.
    std::reverse(beside.polygons[0].outer.begin(), beside.polygons[0].outer.end());
    // A copy, since `behind` is const. requireOverlap is still on, so a winding that spoiled the
    // overlap test would leave the object at 0.
    ConstraintSurface behindReversed = behind;
    std::reverse(behindReversed.polygons[0].outer.begin(), behindReversed.polygons[0].outer.end());
    EXPECT_NEAR(place({beside, behindReversed}).position.x, -0.4f, 1e-5f);
    EXPECT_EQ(attached.size(), 1u);
}

TEST_F(PlacementSolver, TheGroundUnderASlopeOverlapsWithoutOverflow)
{
    // The ground is approached along the slope, so its unbounded outline
    // would meet the hull test; it overlaps everywhere instead.
    requireOverlap = true;
    // The slope falls 0.6 per unit of length, so coming down 0.5 to the ground takes a slide of
    // more than 0.8.
    snapDistance = 100.0f;
    start.position = V3(0.0f, 0.0f, 0.5f);
    reference = start;
    const ConstraintSurface slope = surface("Boolean_b_roof", V3(0.6f, 0.0f, 0.8f), V3(0.0f, 0.0f, 0.2f));
    const math::Transform3 placed = place({slope, arch::Environment::groundConstraintSurface()});
    EXPECT_TRUE(isFinite(placed)) << placed.toString();
    EXPECT_EQ(ids(attached), (std::vector<std::string>{"Boolean_b_roof", "Ground"}));
    EXPECT_NEAR(placed.position.z, 0.0f, 1e-5f);
}

TEST_F(PlacementSolver, HolesTakeOneSurfaceAndWallFacesSortByType)
{
    // Serves as the owner that marks a surface as a wall face; the ids play no part in that.
    arch::Node* node = makeNode(0.0f, 0.0f);
    // The object's face is nearer, so it is attached in the first pass.
    const std::vector<ConstraintSurface> candidates = {wallFacingX(-0.9f, node),
                                                       surface("Back_sideOut", V3(0.0f, 1.0f, 0.0f),
                                                               V3(0.0f, -0.6f, 0.5f))};
    struct Case
    {
        arch::EConstraintType type;
        std::vector<std::string> attached;
    };
    // Wall types list the node's face first although it was attached second, 0.4 away against 0.1;
    // the others list it last. A hole stops after the nearest surface.
    const Case cases[] = {
        {arch::ConstraintTypeWall, {"eNodeAnchorSideLeft_side", "Back_sideOut"}},
        {arch::ConstraintTypeWallAttached, {"eNodeAnchorSideLeft_side", "Back_sideOut"}},
        {arch::ConstraintTypeWallCollision, {"Back_sideOut", "eNodeAnchorSideLeft_side"}},
        {arch::ConstraintTypeRoof, {"Back_sideOut", "eNodeAnchorSideLeft_side"}},
        {arch::ConstraintTypeHole, {"Back_sideOut"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(arch::constraintTypeName(c.type));
        type = c.type;
        place(candidates);
        EXPECT_EQ(ids(attached), c.attached);
    }
    // A lamp lists the wall face last even when it was attached first.
    type = arch::ConstraintTypeWallCollision;
    // Here the node's face is the nearer one, 0.1 against 0.4, so the order can only come from
    // sorting. The other surface has a wall-like id but no owner and still goes first.
    place({wallFacingX(-0.6f, node), wallFacingY(-0.9f)});
    EXPECT_EQ(ids(attached), (std::vector<std::string>{"eNodeAnchorSideRight_side", "eNodeAnchorSideLeft_side"}));

    // Surfaces are skipped by their owner, so the ownerless face remains.
    ignored = {node};
    place(candidates);
    EXPECT_EQ(ids(attached), (std::vector<std::string>{"Back_sideOut"}));
}

TEST_F(PlacementSolver, WallObjectsTurnToFaceTheFirstWall)
{
    // A window, thin along y: turned a quarter about z its back faces the
    // wall and its nearest corner lies 0.1 from its centre instead of 0.5.
    box = math::AABB3(V3(-0.5f, -0.1f, 0.0f), V3(0.5f, 0.1f, 1.2f));
    arch::Node* node = makeNode(0.0f, 0.0f);
    struct Case
    {
        const char* name;
        arch::EConstraintType type;
        bool orient;
        bool ownedByNode;
        bool turned;
    };
    // Turning needs all three together: a wall type, the orientation flag and a face owned by a
    // node. Each of the last three cases takes one of them away.
    const Case cases[] = {
        {"window on a wall face", arch::ConstraintTypeWall, true, true, true},
        {"attached object on a wall face", arch::ConstraintTypeWallAttached, true, true, true},
        {"without the orientation flag", arch::ConstraintTypeWall, false, true, false},
        {"on an object's face", arch::ConstraintTypeWall, true, false, false},
        {"a lamp", arch::ConstraintTypeWallCollision, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        type = c.type;
        orientToWalls = c.orient;
        const math::Transform3 placed = place({wallFacingX(-0.45f, c.ownedByNode ? node : nullptr)});
        ASSERT_EQ(attached.size(), 1u);
        // The object's back is its local +y side; after the turn it points to -x, against the
        // wall's normal.
        const V3 back = placed.rotation.rotate(V3(0.0f, 1.0f, 0.0f));
        EXPECT_TRUE(back.equals(c.turned ? V3(-1.0f, 0.0f, 0.0f) : V3(0.0f, 1.0f, 0.0f), 1e-5f))
            << back.toString();
        // Turned, the half depth counts: -0.45 + 0.1 = -0.35. Unturned, the half width does: -0.45
        // + 0.5 = 0.05.
        EXPECT_NEAR(placed.position.x, c.turned ? -0.35f : 0.05f, 1e-5f);
    }
}

TEST_F(PlacementSolver, MissingBoxFunctionIsAnErrorAndMovesNothing)
{
    start.position = V3(0.0f, 0.0f, 0.0f);
    // A stale entry again, as the error path has to empty the list too.
    attached.push_back(wallFacingY(3.0f));
    LogCapture log;
    // Called directly because place() supplies both box functions. The wall is 0.4 away and would
    // be accepted otherwise, so an unmoved object is due to the missing function.
    const math::Transform3 placed = Storey::placeObjectOnSurfaces(
        boxWhenFree, Storey::ObjectBoxFunction(), &reference, &start, current, ignored, snapDistance, false, false,
        false, type, false, false, {wallFacingX(-0.9f)}, attached);
    EXPECT_EQ(placed, start);
    EXPECT_TRUE(attached.empty());
    EXPECT_EQ(log.count(eLogLevelError, "box functions"), 1);
}
} // namespace
