/*
 * Checks the conversions between flat polygons and polygons in space, the removal of repeated
 * triangles, and the way back from triangles to outlines with holes. The helpers build the input:
 * square makes rings, triangulate cuts them into triangles, and toPoints lifts those into the flat
 * point list that mergeCoplanarTriangles reads. The outline tests thus go full circle, from known
 * rings through triangles to rings whose areas, corner counts and holes must come back.
 */
#include "Math/PlanarFaces.h"

#include "Math/Plane.h"
#include "Math/PolygonBooleans.h"
#include "Math/Triangulation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace math;

namespace
{
using V2 = Vector2<float>;
using V3 = Vector3<float>;

// Runs counter-clockwise from (x0, y0). Callers pass false for holes, which this file gives
// clockwise, against the direction of the outer ring.
Ring2<float> square(float x0, float y0, float size, bool ccw = true)
{
    Ring2<float> r = {V2(x0, y0), V2(x0 + size, y0), V2(x0 + size, y0 + size), V2(x0, y0 + size)};
    return ccw ? r : r.reversed();
}

std::vector<Triangle2> triangulate(const Ring2<float>& outer, const std::vector<Ring2<float>>& holes = {})
{
    Polygon2 p;
    p.outer = outer;
    p.inners = holes;
    std::vector<Triangle2> triangles;
    triangulatePolygon(p, triangles);
    return triangles;
}

// Writes three consecutive points per triangle and shares none, so corners common to two triangles
// are repeated in the list.
std::vector<V3> toPoints(const std::vector<Triangle2>& triangles, float z)
{
    std::vector<V3> points;
    for (const Triangle2& t : triangles)
    {
        for (size_t k = 0; k < 3; ++k)
            points.emplace_back(t[k], z);
    }
    return points;
}
} // namespace

TEST(PlanarFaces, Conversions)
{
    Polygon2 flat;
    flat.outer = square(0, 0, 1);
    flat.inners = {Ring2<float>{V2(0.25f, 0.25f), V2(0.25f, 0.5f), V2(0.5f, 0.25f)}};
    Polygon3 raised;
    raised.inners.resize(3); // surplus holes are dropped
    toPolygon3(flat, raised, 3.0f);
    ASSERT_EQ(4u, raised.outer.size());
    ASSERT_EQ(1u, raised.inners.size());
    EXPECT_EQ(V3(1, 1, 3), raised.outer[2]);
    EXPECT_EQ(V3(0.25f, 0.5f, 3), raised.inners[0][1]);

    // The point already in the list must stay in front: toRing3 appends, whereas toPolygon3 above
    // replaced what the target held.
    std::vector<V3> points = {V3(9, 9, 9)};
    toRing3(flat.outer, points, -1.0f);
    EXPECT_EQ((std::vector<V3>{V3(9, 9, 9), V3(0, 0, -1), V3(1, 0, -1), V3(1, 1, -1), V3(0, 1, -1)}), points);

    // A quarter turn about z, holes included.
    const float h = std::sqrt(0.5f);
    rotatePolygon3(raised, Quaternion(h, 0, 0, h));
    // The turn maps (x, y) to (-y, x), so the corner (1, 1) goes to (-1, 1) and the hole's (0.25,
    // 0.5) to (-0.5, 0.25).
    EXPECT_NEAR(-1.0f, raised.outer[2].x, 1e-6);
    EXPECT_NEAR(1.0f, raised.outer[2].y, 1e-6);
    EXPECT_NEAR(-0.5f, raised.inners[0][1].x, 1e-6);
    EXPECT_NEAR(0.25f, raised.inners[0][1].y, 1e-6);
}

TEST(PlanarFaces, RemoveDuplicateTriangles)
{
    // t1 and t2 are t started at its second and third corner, so they count as the same triangle.
    // sharingTwo has two corners in common with t and must survive.
    const Triangle2 t(V2(0, 0), V2(1, 0), V2(0, 1));
    const Triangle2 t1(V2(1, 0), V2(0, 1), V2(0, 0));
    const Triangle2 t2(V2(0, 1), V2(0, 0), V2(1, 0));
    const Triangle2 other(V2(0, 0), V2(1, 0), V2(1, 1));
    const Triangle2 sharingTwo(V2(0, 0), V2(1, 0), V2(0, 2));

    std::vector<Triangle2> triangles = {t, t1, t2};
    removeDuplicateTriangles(triangles);
    EXPECT_EQ(std::vector<Triangle2>{t}, triangles);

    // A repeat is replaced by the last triangle, which is then compared too.
    triangles = {t, t1, other, sharingTwo, t2};
    // Traced: t1 repeats t and t2 takes its place; t2 repeats t as well, so sharingTwo moves in.
    // That leaves t, sharingTwo, other, which is not the input order.
    removeDuplicateTriangles(triangles);
    EXPECT_EQ((std::vector<Triangle2>{t, sharingTwo, other}), triangles);

    // A degenerate triangle repeats no triangle that merely has its corner.
    const Triangle2 point(V2(0, 0), V2(0, 0), V2(0, 0));
    // Every corner of point also occurs in edge and in t, so looking up the corners of one
    // triangle in the other is not enough to call them equal.
    const Triangle2 edge(V2(0, 0), V2(0, 0), V2(1, 0));
    triangles = {point, edge, t, other};
    removeDuplicateTriangles(triangles);
    EXPECT_EQ((std::vector<Triangle2>{point, edge, t, other}), triangles);
}

TEST(PlanarFaces, TriangleSetBoundary)
{
    const Triangle2 lower(V2(0, 0), V2(1, 0), V2(1, 1));
    const Triangle2 upper(V2(0, 0), V2(1, 1), V2(0, 1));
    struct Case
    {
        const char* name;
        std::vector<Triangle2> triangles;
        std::vector<Polygon2> expected;
    };
    Polygon2 unitSquare;
    unitSquare.outer = {V2(0, 0), V2(1, 0), V2(1, 1), V2(0, 1)};
    // The same square with another first corner. Clockwise triangles must still give a
    // counter-clockwise outline, but the trace starts elsewhere.
    Polygon2 unitSquareFromClockwise;
    unitSquareFromClockwise.outer = {V2(1, 0), V2(1, 1), V2(0, 1), V2(0, 0)};
    Polygon2 farSquare;
    farSquare.outer = {V2(5, 0), V2(6, 0), V2(6, 1), V2(5, 1)};
    // The last two cases differ on purpose: no triangles give an empty list, while two copies of
    // lower, whose edges all occur twice and so leave no boundary, give one polygon without
    // points.
    const Case cases[] = {
        {"two triangles", {lower, upper}, {unitSquare}},
        {"two clockwise triangles",
         {Triangle2(V2(0, 0), V2(1, 1), V2(1, 0)), Triangle2(V2(0, 0), V2(0, 1), V2(1, 1))},
         {unitSquareFromClockwise}},
        // Separate pieces used to be dropped after the first.
        {"two pieces",
         {lower, upper, Triangle2(V2(5, 0), V2(6, 0), V2(6, 1)), Triangle2(V2(5, 0), V2(6, 1), V2(5, 1))},
         {unitSquare, farSquare}},
        {"no triangle", {}, {}},
        {"every edge shared", {lower, lower}, {Polygon2()}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Polygon2> out;
        triangleSetBoundary(c.triangles, out);
        EXPECT_EQ(c.expected, out);
    }
}

// Holes used to vanish: only the loop through the first boundary edge was traced.
TEST(PlanarFaces, TriangleSetBoundaryKeepsHoles)
{
    // A square with two holes, and a separate square inside one hole.
    std::vector<Triangle2> triangles =
        triangulate(square(0, 0, 10), {square(1, 1, 3, false), square(6, 6, 3, false)});
    // The island spans 2 to 3 inside the hole that spans 1 to 4, so it touches nothing and must
    // become a polygon of its own rather than part of the big one.
    const std::vector<Triangle2> island = triangulate(square(2, 2, 1));
    triangles.insert(triangles.end(), island.begin(), island.end());

    std::vector<Polygon2> out;
    triangleSetBoundary(triangles, out);
    ASSERT_EQ(2u, out.size());
    // The order of the two polygons is left open. Their outer areas are 100 and 1, so a limit of
    // 50 tells them apart.
    const Polygon2& big = signedArea(out[0].outer) > 50 ? out[0] : out[1];
    const Polygon2& small = signedArea(out[0].outer) > 50 ? out[1] : out[0];
    // The outer ring alone has the full 100; each 3 by 3 hole counts separately as -9 because it
    // runs clockwise.
    EXPECT_FLOAT_EQ(100.0f, signedArea(big.outer));
    ASSERT_EQ(2u, big.inners.size());
    EXPECT_FLOAT_EQ(-9.0f, signedArea(big.inners[0]));
    EXPECT_FLOAT_EQ(-9.0f, signedArea(big.inners[1]));
    EXPECT_FLOAT_EQ(1.0f, signedArea(small.outer));
    EXPECT_TRUE(small.inners.empty());
}

TEST(PlanarFaces, MergeCoplanarTriangles)
{
    struct Case
    {
        const char* name;
        Quaternion rotation;
        V3 offset;
    };
    const float h = std::sqrt(0.5f);
    // The second rotation is a quarter turn about x, which makes the plane's normal horizontal.
    // The third is divided by its length, since only a unit quaternion rotates without scaling.
    const Case cases[] = {
        {"the plane z = 3", Quaternion::IDENTITY, V3(0, 0, 3)},
        {"a vertical plane", Quaternion(h, h, 0, 0), V3(1, 2, 3)},
        {"a slanted plane", Quaternion(0.9f, 0.3f, -0.2f, 0.2f) * (1.0f / Quaternion(0.9f, 0.3f, -0.2f, 0.2f).length()),
         V3(-4, 0.5f, 2)},
    };
    const std::vector<Triangle2> flat = triangulate(square(0, 0, 4), {square(1, 1, 2, false)});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<V3> points = toPoints(flat, 0.0f);
        // A degenerate first triangle must not decide the plane.
        points.insert(points.begin(), {V3(1, 1, 0), V3(1, 1, 0), V3(1, 1, 0)});
        for (V3& p : points)
            p = c.rotation.rotate(p) + c.offset;
        // The flat points lie in z = 0, so the turned z axis is the plane's normal and the image
        // of the origin, which is the offset, is a point on it.
        const Plane plane(c.rotation.rotate(V3(0, 0, 1)), c.offset);

        // The two polygons put in beforehand must be gone afterwards: the result replaces the
        // content of out.
        std::vector<Polygon3> out(2);
        mergeCoplanarTriangles(points, out);
        ASSERT_EQ(1u, out.size());
        // Four corners per ring means that no inner edge of the triangulation is left in the
        // outline and that the hole is kept as a hole.
        ASSERT_EQ(4u, out[0].outer.size());
        ASSERT_EQ(1u, out[0].inners.size());
        EXPECT_EQ(4u, out[0].inners[0].size());
        for (const Ring3<float>* ring : {&out[0].outer, &out[0].inners[0]})
        {
            for (const V3& p : *ring)
                EXPECT_NEAR(0.0f, plane.distance(p), 1e-5f);
        }
        // The outline's corners are the square's corners, in the plane.
        bool foundCorner = false;
        for (const V3& p : out[0].outer)
            foundCorner = foundCorner || (p - (c.rotation.rotate(V3(4, 4, 0)) + c.offset)).length() < 1e-5f;
        EXPECT_TRUE(foundCorner);
    }

    // Two points make no triangle, and three points on a line span no plane. Both must give an
    // empty result, the first also clearing the polygon already there.
    std::vector<Polygon3> out(1);
    mergeCoplanarTriangles({V3(0, 0, 0), V3(1, 0, 0)}, out);
    EXPECT_TRUE(out.empty());
    mergeCoplanarTriangles({V3(0, 0, 0), V3(1, 0, 0), V3(2, 0, 0)}, out);
    EXPECT_TRUE(out.empty());
}
