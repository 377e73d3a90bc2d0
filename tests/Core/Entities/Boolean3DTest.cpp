/*
 * Feeds hand-made triangle lists to core::Boolean3D and checks the plane, bounding box, 2D
 * outlines, convex flags and convex 3D rings it forms from them. The shared unit square is shifted
 * and joined into larger shapes, so expected areas can be counted in squares. Degenerate input and
 * transforms, including a flattening and a mirroring one, follow the plain cases.
 */
#include "Core/Entities/Boolean3D.h"
#include "Math/PolygonBooleans.h"
#include "Math/Quaternion.h"
#include "Math/Transform3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using core::Boolean3D;
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;
using Points = std::vector<V3>;

// Two triangles of the unit square at z = 0, counter-clockwise seen from +z.
const Points kSquare = {V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0), V3(0, 0, 0), V3(1, 1, 0), V3(0, 1, 0)};
const Points kSquareClockwise = {V3(0, 0, 0), V3(1, 1, 0), V3(1, 0, 0), V3(0, 0, 0), V3(0, 1, 0), V3(1, 1, 0)};

Points translated(const Points& points, const V3& by)
{
    Points out;
    for (const V3& p : points)
        out.push_back(p + by);
    return out;
}

// An L of three unit squares: (0,0)-(2,1) and (0,1)-(1,2), area 3.
Points lShape()
{
    // The squares touch along whole edges; those shared edges have to vanish for the outline to be
    // one polygon.
    Points out = kSquare;
    for (const Points& more : {translated(kSquare, V3(1, 0, 0)), translated(kSquare, V3(0, 1, 0))})
        out.insert(out.end(), more.begin(), more.end());
    return out;
}

// The area of a ring in its own plane, from the cross products of its fan.
float ringArea3(const std::vector<V3>& ring)
{
    // Cross products are summed as vectors before the length is taken, so fan triangles of a
    // concave ring that turn the other way subtract. The unit square gives (0,0,1) twice, and half
    // of 2 is 1.
    V3 sum(0, 0, 0);
    for (size_t i = 1; i + 1 < ring.size(); ++i)
        sum += (ring[i] - ring[0]).cross(ring[i + 1] - ring[0]);
    return 0.5f * sum.length();
}

void expectNear(const V3& a, const V3& b, float tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Boolean3D, FormsFromRawPoints)
{
    struct Case
    {
        const char* what;
        Boolean3D::Type type;
        Points points;
        V3 normal;
        size_t polygons;
        bool convex;
        float area;
    };
    const Case cases[] = {
        {"square floor", Boolean3D::Floor, kSquare, V3(0, 0, 1), 1, true, 1.0f},
        {"clockwise floor faces up", Boolean3D::Floor, kSquareClockwise, V3(0, 0, 1), 1, true, 1.0f},
        {"clockwise ceiling faces down", Boolean3D::Ceiling, kSquareClockwise, V3(0, 0, -1), 1, true, 1.0f},
        {"L shape", Boolean3D::Floor, lShape(), V3(0, 0, 1), 1, false, 3.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Boolean3D volume("b_floor", c.type, c.points);
        expectNear(volume.plane.normal, c.normal, 1e-6f);
        EXPECT_NEAR(volume.plane.d, 0.0f, 1e-6f);
        ASSERT_EQ(volume.multiPolygon2D.size(), c.polygons);
        ASSERT_EQ(volume.convexPolygons.size(), c.polygons);
        EXPECT_EQ(volume.convexPolygons[0], c.convex);
        // The signed area is positive even for the ceiling that faces down, so the outer ring is
        // expected counter-clockwise in 2D whatever the normal.
        EXPECT_NEAR(math::signedArea(volume.multiPolygon2D[0].outer), c.area, 1e-5f);
        float convexArea = 0.0f;
        for (const std::vector<V3>& ring : volume.convexRings3D)
        {
            convexArea += ringArea3(ring);
            for (const V3& p : ring)
                EXPECT_NEAR(p.z, 0.0f, 1e-5f);
        }
        // The convex pieces together have to cover the shape once: a lost or doubled piece would
        // change the sum.
        EXPECT_NEAR(convexArea, c.area, 1e-4f);
        if (c.convex)
            EXPECT_EQ(volume.convexRings3D.size(), 1u);
        else
            EXPECT_GE(volume.convexRings3D.size(), 2u);
    }

    const Boolean3D square("b_floor", Boolean3D::Floor, kSquare);
    EXPECT_EQ(square.aabb, math::AABB3(V3(0, 0, 0), V3(1, 1, 0)));
    // Six input points reduce to four corners: the repeated ones merge, and the diagonal, walked
    // once in each direction, drops out.
    EXPECT_EQ(square.multiPolygon2D[0].outer.size(), 4u);

    // A doubled triangle still has its three edges on the boundary.
    const Points once = {V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0)};
    Points twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    // Here each edge occurs twice in the same direction, so dropping every edge seen twice would
    // leave no outline.
    const Boolean3D doubled("b_floor", Boolean3D::Floor, twice);
    ASSERT_EQ(doubled.multiPolygon2D.size(), 1u);
    EXPECT_EQ(doubled.multiPolygon2D[0].outer.size(), 3u);
}

TEST(Boolean3D, OpeningIsOutlinedInItsFrontView)
{
    // A 2 x 1 rectangle standing in the plane y = 0.5.
    const Points rectangle = {V3(0, 0.5f, 0), V3(2, 0.5f, 0), V3(2, 0.5f, 1),
                              V3(0, 0.5f, 0), V3(2, 0.5f, 1), V3(0, 0.5f, 1)};
    const Boolean3D volume("b_o", Boolean3D::Opening, rectangle);
    ASSERT_EQ(volume.multiPolygon2D.size(), 1u);
    for (const V2& p : volume.multiPolygon2D[0].outer)
    {
        // The front view takes world x as x and world z as y; the plane's constant 0.5 must not
        // appear.
        EXPECT_TRUE(p.x == 0.0f || p.x == 2.0f);
        EXPECT_TRUE(p.y == 0.0f || p.y == 1.0f);
    }
    // Either winding is accepted here, hence the absolute value.
    EXPECT_NEAR(std::abs(math::signedArea(volume.multiPolygon2D[0].outer)), 2.0f, 1e-6f);
    ASSERT_EQ(volume.convexRings3D.size(), 1u);
    EXPECT_NEAR(ringArea3(volume.convexRings3D[0]), 2.0f, 1e-5f);
    for (const V3& p : volume.convexRings3D[0])
        EXPECT_NEAR(p.y, 0.5f, 1e-5f);
}

TEST(Boolean3D, DegenerateInputs)
{
    const Boolean3D tooFew("b_o", Boolean3D::Opening, Points{V3(0, 0, 0), V3(1, 0, 0)});
    EXPECT_EQ(tooFew.plane.normal, V3(0, 0, 0));
    EXPECT_EQ(tooFew.plane.d, 0.0f);
    EXPECT_TRUE(tooFew.aabb.isEmpty());
    EXPECT_TRUE(tooFew.multiPolygon2D.empty());
    EXPECT_TRUE(tooFew.polygons3D.empty());
    EXPECT_TRUE(tooFew.convexRings3D.empty());

    // Every piece of the outline is kept.
    Points two = kSquare;
    // Squares at x 0 to 1 and 3 to 4 leave a gap of 2, so they cannot merge.
    const Points other = translated(kSquare, V3(3, 0, 0));
    two.insert(two.end(), other.begin(), other.end());
    const Boolean3D pieces("b_floor", Boolean3D::Floor, two);
    EXPECT_EQ(pieces.multiPolygon2D.size(), 2u);
    EXPECT_EQ(pieces.convexPolygons.size(), 2u);
    EXPECT_EQ(pieces.polygons3D.size(), 2u);
    EXPECT_EQ(pieces.convexRings3D.size(), 2u);
}

TEST(Boolean3D, TransformedForms)
{
    const Boolean3D square("b_floor", Boolean3D::Floor, kSquare);
    // Scale 0 along x squashes the square to a line, which has no plane of its own; the expected
    // answer is exactly zero rather than NaN.
    const math::Transform3 flat(V3(1, 2, 3), math::Quaternion::IDENTITY, V3(0, 1, 1));
    const math::Plane zero = square.getTransformedPlane(flat);
    EXPECT_EQ(zero.normal, V3(0, 0, 0));
    EXPECT_EQ(zero.d, 0.0f);

    const math::Transform3 lifted(V3(0, 0, 2), math::Quaternion::IDENTITY, V3(1, 1, 1));
    const math::Plane moved = square.getTransformedPlane(lifted);
    expectNear(moved.normal, V3(0, 0, 1), 1e-6f);
    // Points p of the plane satisfy normal.dot(p) + d = 0, so at height 2 with normal +z, d is -2.
    EXPECT_NEAR(moved.d, -2.0f, 1e-6f);

    // A mirror along x turns the outline clockwise; it is turned back.
    const math::Transform3 mirror(V3(5, 0, 0), math::Quaternion::IDENTITY, V3(-1, 1, 1));
    // One empty polygon is already in the list, which shows that the call appends and leaves
    // earlier entries alone.
    math::MultiPolygon2 out(1);
    square.appendTransformedPolygons(mirror, math::Quaternion::IDENTITY, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(out[0].outer.empty());
    EXPECT_NEAR(math::signedArea(out[1].outer), 1.0f, 1e-6f);
    // The mirror maps x to 5 - x, so 0 and 1 land on 5 and 4.
    for (const V2& p : out[1].outer)
        EXPECT_TRUE(p.x == 4.0f || p.x == 5.0f);

    std::vector<std::vector<V3>> rings;
    square.getTransformedRings(lifted, rings);
    ASSERT_EQ(rings.size(), 1u);
    for (const V3& p : rings[0])
        EXPECT_NEAR(p.z, 2.0f, 1e-6f);
}
} // namespace
