/*
 * Checks the surfaces that an object offers to others on the six faces of its box. The tests start
 * with the box itself, its face rings and axis points, and go on to the surfaces made from them:
 * three for each face, two on the face with opposite normals and one through the object's origin.
 * They then check how these follow the object's transform, which constraint types offer them, and
 * how a second object attached to one of them moves along. Objects are created in the fixture's
 * storey and destroyed at the end of each test.
 */
#include "ModelFixture.h"
#include "ObjectFactory.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/Object.h"
#include "Math/Constants.h"
#include "Math/Ring3.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using arch::ConstraintSurface;
using arch::Object;
using arch::ObjectConstraint2;
using math::Quaternion;
using math::Transform3;
using V3 = math::Vector3<float>;

namespace
{
// 1 m by 0.8 m and 0.75 m high, with the origin in the middle of the bottom face. That is why the
// top lies at z = 0.75 in the tests below.
const math::AABB3 TABLE_BOX(V3(-0.5f, -0.4f, 0.0f), V3(0.5f, 0.4f, 0.75f));

void expectNear(const V3& expected, const V3& actual, float tolerance, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

class BoxFaceSurfaces : public arch_test::ModelFixture
{
protected:
    // This body runs before the base class is destroyed, so the storey still exists while its
    // objects are taken down.
    ~BoxFaceSurfaces() override { arch_test::destroyObjects(storey); }
    Object* create(arch::EConstraintType type, const Transform3& transform = Transform3(),
                   const math::AABB3& box = TABLE_BOX)
    {
        return arch_test::createObject(storey, type, transform, box);
    }
    static std::vector<ConstraintSurface> surfacesOf(const Object& object)
    {
        std::vector<ConstraintSurface> out;
        object.getConstraintSurfaces(out);
        return out;
    }
    // Returns a reference into the given vector, so the vector must outlive it. Passing the result
    // of surfacesOf() directly would leave the reference dangling.
    static const ConstraintSurface& named(const std::vector<ConstraintSurface>& surfaces, const std::string& id)
    {
        for (const ConstraintSurface& surface : surfaces)
            if (surface.id == id)
                return surface;
        // ADD_FAILURE does not end the test, so the caller still needs something valid to refer
        // to. Being static, this empty surface outlives the call.
        static const ConstraintSurface none;
        ADD_FAILURE() << "no surface " << id;
        return none;
    }
};

// Each face's ring runs counter-clockwise seen from outside: its winding
// normal is the face's outward normal, and every corner lies on the face.
TEST_F(BoxFaceSurfaces, FaceRingsAndAxisPointsOfTheBox)
{
    // The six faces lie at six different distances from the origin, so a mixed-up face or sign
    // cannot pass by symmetry.
    const math::AABB3 box(V3(-1, -2, -3), V3(4, 5, 6));
    for (int code = 0; code < 6; ++code)
    {
        const math::Ring3<float> ring = box.faceRing(code);
        ASSERT_EQ(4u, ring.size()) << code;
        const V3 normal = math::AABB3::axisNormal(code);
        // The cross product of the first two edges. It points along the normal if the ring is
        // counter-clockwise seen from outside, and against it if the ring is reversed.
        const V3 winding = V3(ring[1] - ring[0]).cross(ring[2] - ring[1]);
        EXPECT_GT(winding.dot(normal), 0.0f) << code;
        // A zero cross product means the two are parallel. Exact comparison works because the
        // coordinates are small whole numbers.
        EXPECT_EQ(V3(0, 0, 0), winding.cross(normal)) << code;
        // The point where the face's plane meets its coordinate axis, not the middle of the face:
        // for code 1 it is (4, 0, 0), while the middle is (4, 1.5, 1.5).
        const V3 axisPoint = box.axisPoint(code);
        for (const V3& corner : ring)
        {
            EXPECT_EQ(0.0f, normal.dot(corner - axisPoint)) << code;
            EXPECT_TRUE(box.contains(corner)) << code;
        }
        // The axis point lies on the face's axis.
        EXPECT_EQ(axisPoint, normal * normal.dot(axisPoint)) << code;
    }
    for (int code : {-1, 6, 7})
    {
        EXPECT_TRUE(box.faceRing(code).empty()) << code;
        EXPECT_EQ(V3(0, 0, 0), box.axisPoint(code)) << code;
    }
}

TEST_F(BoxFaceSurfaces, TopOfATableAtTheOrigin)
{
    const Object* table = create(arch::ConstraintTypeWallCollision);
    const std::vector<ConstraintSurface> surfaces = surfacesOf(*table);

    struct Case
    {
        const char* id;
        V3 normal;
        float d;
        V3 center;
        math::Ring3<float> ring;
    };
    // The plane holds the points with normal · p + d = 0, so the top at z = 0.75 has d = -0.75,
    // and the same face seen from inside has d = 0.75 and its ring reversed. The centerOut
    // surfaces are the face moved to the object's origin, hence d = 0. The centre is the axis
    // point: for Left it is z = 0, though the ring reaches from 0 to 0.75.
    const Case cases[] = {
        {"Top_sideOut", V3(0, 0, 1), -0.75f, V3(0, 0, 0.75f),
         {V3(-0.5f, -0.4f, 0.75f), V3(0.5f, -0.4f, 0.75f), V3(0.5f, 0.4f, 0.75f), V3(-0.5f, 0.4f, 0.75f)}},
        {"Top_sideIn", V3(0, 0, -1), 0.75f, V3(0, 0, 0.75f),
         {V3(-0.5f, 0.4f, 0.75f), V3(0.5f, 0.4f, 0.75f), V3(0.5f, -0.4f, 0.75f), V3(-0.5f, -0.4f, 0.75f)}},
        {"Top_centerOut", V3(0, 0, 1), 0.0f, V3(0, 0, 0),
         {V3(-0.5f, -0.4f, 0), V3(0.5f, -0.4f, 0), V3(0.5f, 0.4f, 0), V3(-0.5f, 0.4f, 0)}},
        {"Left_sideOut", V3(-1, 0, 0), -0.5f, V3(-0.5f, 0, 0),
         {V3(-0.5f, 0.4f, 0), V3(-0.5f, -0.4f, 0), V3(-0.5f, -0.4f, 0.75f), V3(-0.5f, 0.4f, 0.75f)}},
        {"Back_centerOut", V3(0, 1, 0), 0.0f, V3(0, 0, 0),
         {V3(0.5f, 0, 0), V3(-0.5f, 0, 0), V3(-0.5f, 0, 0.75f), V3(0.5f, 0, 0.75f)}},
    };
    for (const Case& c : cases)
    {
        const ConstraintSurface& surface = named(surfaces, c.id);
        EXPECT_EQ(table, surface.element) << c.id;
        expectNear(c.normal, surface.plane.normal, 1e-6f, c.id);
        EXPECT_NEAR(c.d, surface.plane.d, 1e-6f) << c.id;
        expectNear(c.center, surface.center, 1e-6f, c.id);
        ASSERT_EQ(1u, surface.polygons.size()) << c.id;
        EXPECT_TRUE(surface.polygons[0].inners.empty()) << c.id;
        ASSERT_EQ(c.ring.size(), surface.polygons[0].outer.size()) << c.id;
        // Corners are compared by index, so the starting corner and the direction of the ring are
        // both fixed.
        for (size_t i = 0; i < c.ring.size(); ++i)
            expectNear(c.ring[i], surface.polygons[0].outer[i], 1e-6f, c.id);
    }
}

// Moved, turned and scaled: the polygons, planes and centres follow the
// world transform, and a mirrored scale leaves every normal as it was.
TEST_F(BoxFaceSurfaces, SurfacesFollowTheWorldTransformAndMirroringKeepsNormals)
{
    const Quaternion quarterTurn = Quaternion::fromAxisAngle(V3(0, 0, 1), math::Constants<float>::PI / 2.0f);
    const Transform3 placed(V3(2, 3, 1), quarterTurn, V3(2, 1, 1));
    const Transform3 mirrored(V3(2, 3, 1), quarterTurn, V3(-2, 1, 1));
    const std::vector<ConstraintSurface> surfaces = surfacesOf(*create(arch::ConstraintTypeWallCollision, placed));
    const std::vector<ConstraintSurface> mirror = surfacesOf(*create(arch::ConstraintTypeWallCollision, mirrored));
    // Six faces with three surfaces each. Both sizes are asserted because the loop below uses one
    // index for the two lists.
    ASSERT_EQ(18u, surfaces.size());
    ASSERT_EQ(18u, mirror.size());

    const V3 worldCenter = placed.transformPoint(TABLE_BOX.center());
    for (size_t i = 0; i < surfaces.size(); ++i)
    {
        const ConstraintSurface& surface = surfaces[i];
        const std::string& id = surface.id;
        EXPECT_EQ(id, mirror[i].id);
        // Only ids and normals are compared with the mirrored object. Its Left and Right faces
        // swap places in the world, so their positions differ.
        expectNear(surface.plane.normal, mirror[i].plane.normal, 1e-6f, id);
        EXPECT_NEAR(1.0f, surface.plane.normal.length(), 1e-5f) << id;
        for (const V3& p : surface.polygons.at(0).outer)
            EXPECT_NEAR(0.0f, surface.plane.distance(p), 1e-5f) << id;
        EXPECT_NEAR(0.0f, surface.plane.distance(surface.center), 1e-5f) << id;
        if (id.find("_centerOut") != std::string::npos)
        {
            // Through the object's origin, facing out like the face.
            expectNear(placed.position, surface.center, 1e-5f, id);
            EXPECT_NEAR(0.0f, surface.plane.distance(placed.position), 1e-5f) << id;
        }
        else
        {
            // The box's centre lies behind an outer face and in front of an inner one.
            const bool out = id.find("_sideOut") != std::string::npos;
            // A negative distance means behind the plane. The outward normal points away from the
            // box's centre and the inward one towards it.
            EXPECT_EQ(out, surface.plane.distance(worldCenter) < 0.0f) << id;
        }
    }
    // The Right face, turned a quarter about Z, faces +Y, 1 m (scale 2) from the origin.
    const ConstraintSurface& right = named(surfaces, "Right_sideOut");
    expectNear(V3(0, 1, 0), right.plane.normal, 1e-6f, right.id);
    // Traced through the transform: (0.5, 0, 0) scaled by 2 is (1, 0, 0), the quarter turn makes
    // it (0, 1, 0), and the position (2, 3, 1) brings it to (2, 4, 1).
    expectNear(V3(2, 4, 1), right.center, 1e-5f, right.id);
}

TEST_F(BoxFaceSurfaces, WhichTypesOfferSurfacesAndInWhatOrder)
{
    // Grouped by face in the order of the side codes, and within a face by suffix. The comparison
    // below checks this order as well as the names.
    std::vector<std::string> expected;
    for (const char* face : {"Left", "Right", "Front", "Back", "Bottom", "Top"})
        for (const char* suffix : {"_sideOut", "_sideIn", "_centerOut"})
            expected.push_back(std::string(face) + suffix);

    // Runs through the numeric values up to the dormer, so a type numbered above it would not be
    // covered until the limit is changed.
    for (int value = 0; value <= arch::eConstraintTypeDormer; ++value)
    {
        const auto type = static_cast<arch::EConstraintType>(value);
        const bool none = type == arch::ConstraintTypeWall || type == arch::ConstraintTypeRoomCeiling ||
                          type == arch::ConstraintTypeCarpet || type == arch::ConstraintTypeHole;
        std::vector<std::string> ids;
        for (const ConstraintSurface& surface : surfacesOf(*create(type)))
            ids.push_back(surface.id);
        EXPECT_EQ(none ? std::vector<std::string>() : expected, ids) << arch::constraintTypeName(type);
    }
}

// A record naming a face of another object resolves to it: the lamp stands
// on the table's top and follows it when the table moves.
TEST_F(BoxFaceSurfaces, AnObjectOnAnotherFollowsIt)
{
    Object* table =
        create(arch::ConstraintTypeWallCollision, Transform3(V3(1, 1, 0), Quaternion::IDENTITY, V3(1, 1, 1)));
    Object* lamp = create(arch::ConstraintTypeWallCollision, Transform3(),
                          math::AABB3(V3(-0.1f, -0.1f, 0), V3(0.1f, 0.1f, 0.3f)));
    // With a default Transform3 in the record, the lamp's origin lands on the centre of the
    // surface. The lamp's box starts at z = 0, so it stands on the table.
    lamp->setConstraints2WithoutCommand({ObjectConstraint2(table, "Top_sideOut", Transform3())});
    expectNear(V3(1, 1, 0.75f), lamp->transform().position, 1e-6f, "on the table");
    // Nothing is called on the lamp: its transform must pick up the table's new place by itself,
    // with z = 0.5 + 0.75 = 1.25.
    table->setTransformValue(Transform3(V3(3, 2, 0.5f), Quaternion::IDENTITY, V3(1, 1, 1)));
    expectNear(V3(3, 2, 1.25f), lamp->transform().position, 1e-6f, "after the move");
}
} // namespace
