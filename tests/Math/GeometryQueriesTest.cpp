/*
 * Runs the geometric queries through tables of hand-computed cases, most of them at a boundary:
 * end points, touching, zero length, parallel motion, empty lists. Triangle lists are flat, three
 * consecutive points to a triangle. Queries with an output argument start from a marker value,
 * which shows whether a miss wrote to it. Where the order of the arguments should not matter, the
 * same case is run again with them exchanged.
 */
#include "Math/GeometryQueries.h"

#include "Math/AABB3.h"
#include "Math/Plane.h"
#include "Math/TriTriOverlapTest3d.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

using namespace math;

namespace
{
using V2 = Vector2<float>;
using V3 = Vector3<float>;
using Seg3 = Segment3<float>;

const float kEpsilon = LENGTH_THRESHOLD;
// Together the right triangle used by most cases, lying in z = 0 and counter-clockwise seen from
// +z. A point of that plane is inside when x > 0, y > 0 and x + y < 1, so (0.25, 0.25) is inside
// and (0.75, 0.75) is not.
const V3 k0(0, 0, 0);
const V3 k1(1, 0, 0);
const V3 k2(0, 1, 0);
} // namespace

TEST(GeometryQueries, SegmentContainsPoint)
{
    struct Case
    {
        V2 start;
        V2 end;
        V2 point;
        bool contains;
    };
    // Containment is strict: both end points are excluded, and a zero-length segment does not
    // contain a point beside it. The first two rows differ only in the direction of the segment,
    // which must not matter.
    const Case cases[] = {
        {V2(0, 0), V2(2, 0), V2(1, 0), true},
        {V2(2, 0), V2(0, 0), V2(1, 0), true},
        {V2(0, 0), V2(2, 2), V2(0.5f, 0.5f), true},
        {V2(0, 0), V2(2, 0), V2(0, 0), false},     // an end point
        {V2(0, 0), V2(2, 0), V2(2, 0), false},     // the other end point
        {V2(0, 0), V2(2, 0), V2(1, 0.5f), false},  // beside the segment
        {V2(0, 0), V2(2, 0), V2(3, 0), false},     // on the line, beyond the end
        {V2(0, 0), V2(2, 0), V2(-1, 0), false},    // on the line, before the start
        {V2(1, 1), V2(1, 1), V2(1, 1.5f), false},  // zero-length segment
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "(" << c.start.x << "," << c.start.y << ")-(" << c.end.x << ","
                                        << c.end.y << ") with (" << c.point.x << "," << c.point.y << ")");
        EXPECT_EQ(c.contains, segmentContainsPoint(Segment2<float>(c.start, c.end), c.point, kEpsilon));
    }
}

TEST(GeometryQueries, RayTriangleIntersection)
{
    struct Case
    {
        const char* name;
        V3 a, b, c;
        V3 origin;
        V3 direction;
        bool hit;
        float t;
    };
    // The hit point is origin + t * direction, with the direction taken at its given length. From
    // z = 1 with direction -2 the plane is reached at 1 - 2t = 0, so t = 0.5. Both windings and
    // both sides are hit, while t = 0 is a miss.
    const Case cases[] = {
        {"hit at t = 1", k0, k1, k2, V3(0.25f, 0.25f, 1), V3(0, 0, -1), true, 1.0f},
        {"clockwise triangle", k0, k2, k1, V3(0.25f, 0.25f, 1), V3(0, 0, -1), true, 1.0f},
        {"from below", k0, k1, k2, V3(0.25f, 0.25f, -1), V3(0, 0, 1), true, 1.0f},
        {"t in units of the direction", k0, k1, k2, V3(0.25f, 0.25f, 1), V3(0, 0, -2), true, 0.5f},
        {"origin on the plane (t = 0)", k0, k1, k2, V3(0.25f, 0.25f, 0), V3(0, 0, -1), false, 0},
        {"triangle behind the ray", k0, k1, k2, V3(0.25f, 0.25f, 1), V3(0, 0, 1), false, 0},
        {"parallel to the triangle", k0, k1, k2, V3(-1, 0.25f, 0), V3(1, 0, 0), false, 0},
        {"beside the triangle", k0, k1, k2, V3(0.75f, 0.75f, 1), V3(0, 0, -1), false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No case expects a negative t, so finding -7 again after the call proves that a miss left
        // the argument alone.
        float t = -7.0f;
        EXPECT_EQ(c.hit, rayTriangleIntersection(c.a, c.b, c.c, c.origin, c.direction, kEpsilon, t));
        EXPECT_FLOAT_EQ(c.hit ? c.t : -7.0f, t) << "t is set on a hit only";
    }
}

TEST(GeometryQueries, SegmentsIntersectTriangles)
{
    const std::vector<V3> ground = {k0, k1, k2};
    // Two triangles one above the other, the lower one first in the list. A segment coming down
    // from z = 1 meets z = 0.5 first, yet the expected point is at z = 0, because the order of the
    // list decides and not the distance along the segment.
    const std::vector<V3> twoFloors = {k0, k1, k2, V3(0, 0, 0.5f), V3(1, 0, 0.5f), V3(0, 1, 0.5f)};
    struct Case
    {
        const char* name;
        std::vector<Seg3> segments;
        std::vector<V3> triangles;
        bool hit;
        V3 point;
    };
    // Only crossings strictly between the ends count, so a segment that starts or ends on the
    // triangle misses it. In the row with three segments the one at (5, 5) misses, and the one at
    // (0.1, 0.1) supplies the point although the third would hit as well.
    const Case cases[] = {
        {"crossing in the middle", {Seg3(V3(0.25f, 0.25f, 1), V3(0.25f, 0.25f, -1))}, ground, true,
         V3(0.25f, 0.25f, 0)},
        {"ending on the triangle (t = 1)", {Seg3(V3(0.25f, 0.25f, 1), V3(0.25f, 0.25f, 0))}, ground, false, V3()},
        {"starting on the triangle (t = 0)", {Seg3(V3(0.25f, 0.25f, 0), V3(0.25f, 0.25f, 1))}, ground, false, V3()},
        {"stopping short", {Seg3(V3(0.25f, 0.25f, 2), V3(0.25f, 0.25f, 1))}, ground, false, V3()},
        {"the first triangle of the list wins", {Seg3(V3(0.25f, 0.25f, 1), V3(0.25f, 0.25f, -1))}, twoFloors,
         true, V3(0.25f, 0.25f, 0)},
        {"the first segment of the list wins",
         {Seg3(V3(5, 5, 1), V3(5, 5, -1)), Seg3(V3(0.1f, 0.1f, 1), V3(0.1f, 0.1f, -1)),
          Seg3(V3(0.25f, 0.25f, 1), V3(0.25f, 0.25f, -1))},
         ground, true, V3(0.1f, 0.1f, 0)},
        {"no segment", {}, ground, false, V3()},
        {"no triangle", {Seg3(V3(0.25f, 0.25f, 1), V3(0.25f, 0.25f, -1))}, {}, false, V3()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        V3 point(-9, -9, -9);
        EXPECT_EQ(c.hit, segmentsIntersectTriangles(c.segments, c.triangles, kEpsilon, point));
        // On a miss the marker itself is expected back, so the output must stay untouched.
        const V3 expected = c.hit ? c.point : V3(-9, -9, -9);
        EXPECT_NEAR(expected.x, point.x, 1e-6);
        EXPECT_NEAR(expected.y, point.y, 1e-6);
        EXPECT_NEAR(expected.z, point.z, 1e-6);
    }
}

TEST(GeometryQueries, TrianglesOverlap)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<V3> unit = {k0, k1, k2};
    struct Case
    {
        const char* name;
        // Both sides are lists of triangles; one overlapping pair is enough for a hit, and an
        // empty list has none.
        std::vector<V3> a;
        std::vector<V3> b;
        bool overlap;
    };
    // Touching at a corner and sharing area in one plane both count as overlap. A triangle without
    // area never does here, even when its points run straight through the other triangle, and
    // neither does one with a not-a-number or infinite corner. FLT_MAX * 2 overflows to that
    // infinity.
    const Case cases[] = {
        {"crossing", unit, {V3(0.2f, 0.2f, -1), V3(0.2f, 0.2f, 1), V3(0.3f, 0.5f, 0)}, true},
        {"coplanar, overlapping", unit, {V3(0.2f, 0.2f, 0), V3(2, 0.2f, 0), V3(0.2f, 2, 0)}, true},
        {"touching at a corner", unit, {V3(1, 0, 0), V3(2, 0, 0), V3(2, 1, 5)}, true},
        {"apart", unit, {V3(0, 0, 1), V3(1, 0, 1), V3(0, 1, 1)}, false},
        {"the second triangle of a list", unit,
         {V3(0, 0, 1), V3(1, 0, 1), V3(0, 1, 1), V3(0.2f, 0.2f, 0), V3(2, 0.2f, 0), V3(0.2f, 2, 0)}, true},
        {"empty list", unit, {}, false},
        {"zero-area triangle beside the triangle", unit, {V3(0.9f, 0.9f, 0), V3(0.9f, 0.9f, 0), V3(0.9f, 0.9f, 0)},
         false},
        {"zero-area triangle far away", unit, {V3(20, 0, 0), V3(20, 0, 0), V3(20, 0, 0)}, false},
        {"zero-area triangle through the triangle", unit, {V3(0.2f, 0.2f, -1), V3(0.2f, 0.2f, 1), V3(0.2f, 0.2f, 0)},
         false},
        {"not-a-number corner", {V3(-3, -3, -1), V3(-3, -2, -3), V3(-3, 3, 2)},
         {V3(21, 20, 17), V3(20, 20, 17), V3(nan, 20, 17)}, false},
        {"infinite corner", unit, {V3(0.2f, 0.2f, 0), V3(FLT_MAX * 2, 0.2f, 0), V3(0.2f, 2, 0)}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.overlap, trianglesOverlap(c.a, c.b));
        // Exchanging the lists puts the degenerate or non-finite triangle on the other side, so
        // the skipping has to work for both arguments.
        EXPECT_EQ(c.overlap, trianglesOverlap(c.b, c.a));
    }

    // The raw test reports the degenerate and NaN pairs above as overlapping,
    // which is why they are skipped.
    const double unitD[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Used for all three corners below, which makes a triangle without area 19 units away from the
    // nearest corner of the unit triangle.
    const double farPoint[3] = {20, 0, 0};
    EXPECT_EQ(1, triTriOverlapTest3d(unitD[0], unitD[1], unitD[2], farPoint, farPoint, farPoint));
    const double a[3][3] = {{-3, -3, -1}, {-3, -2, -3}, {-3, 3, 2}};
    const double b[3][3] = {{21, 20, 17}, {20, 20, 17}, {std::numeric_limits<double>::quiet_NaN(), 20, 17}};
    EXPECT_EQ(1, triTriOverlapTest3d(a[0], a[1], a[2], b[0], b[1], b[2]));
}

TEST(GeometryQueries, BoxIntersectsPlanes)
{
    const AABB3 box(V3(0, 0, 0), V3(1, 1, 1));
    struct Case
    {
        const char* name;
        std::vector<Plane> planes;
        bool intersects;
    };
    // The values in the names are dot(normal, p) + constant over the corners of the box. One plane
    // with no corner below zero is enough to reject the box, and a smallest value of exactly 0
    // already rejects it. In the last row -y + 3 runs from 2 to 3, so the second plane rejects
    // what the first lets through. With no planes nothing can reject.
    const Case cases[] = {
        {"no plane", {}, true},
        {"wholly behind (values -2 to -1)", {Plane(V3(1, 0, 0), -2.0f)}, true},
        {"wholly in front (values 2 to 3)", {Plane(V3(1, 0, 0), 2.0f)}, false},
        {"straddling (values -0.5 to 0.5)", {Plane(V3(1, 0, 0), -0.5f)}, true},
        {"in front within the tolerance (0.0005 to 1.0005)", {Plane(V3(1, 0, 0), 0.0005f)}, false},
        {"touching from in front (0 to 1)", {Plane(V3(1, 0, 0), 0.0f)}, false},
        {"one corner behind", {Plane(V3(-1, -1, -1), 0.5f)}, true},
        {"the last plane separates", {Plane(V3(1, 0, 0), -0.5f), Plane(V3(0, -1, 0), 3.0f)}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.intersects, boxIntersectsPlanes(box, c.planes));
    }
}

TEST(GeometryQueries, DistanceToSegments)
{
    const Seg3 axis(V3(0, 0, 0), V3(2, 0, 0));
    const Seg3 dot(V3(5, 0, 0), V3(5, 0, 0));
    struct Case
    {
        const char* name;
        std::vector<Seg3> segments;
        V3 point;
        float distance;
    };
    // Distances are measured to the segment and not to its line, so (3, 0, 0) is 1 away from the
    // end at x = 2. With two segments the smaller distance wins: 0.5 against 2.5. An empty list
    // gives FLT_MAX, which works as a starting value for a minimum.
    const Case cases[] = {
        {"no segment", {}, V3(1, 1, 0), FLT_MAX},
        {"beside the middle", {axis}, V3(1, 1, 0), 1.0f},
        {"beyond the end", {axis}, V3(3, 0, 0), 1.0f},
        {"before the start", {axis}, V3(-2, 0, 0), 2.0f},
        {"the nearest of two", {axis, Seg3(V3(0, 3, 0), V3(2, 3, 0))}, V3(1, 2.5f, 0), 0.5f},
        // A zero-length segment is its point, not infinitely far away.
        {"on a zero-length segment", {axis, dot}, V3(5, 0, 0), 0.0f},
        {"beside a zero-length segment", {dot}, V3(5, 0, 1), 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.distance, distanceToSegments(c.segments, c.point));
    }
}

// The distance must not depend on the scale: short segments (plan walls of
// a few centimetres) used to be taken for parallel ones.
TEST(GeometryQueries, SegmentDistance)
{
    struct Case
    {
        const char* name;
        V2 p0, p1, q0, q1;
        float distance;
    };
    // When the segments do not cross, the nearest pair includes at least one end point. For the
    // shifted parallels it is (1, 0) and (3, 1), which gives sqrt(4 + 1) = 2.236; for the ends
    // nearest it is (1, 0) and (2, 1), which gives sqrt(2).
    const Case cases[] = {
        {"crossing", V2(0, 0), V2(1, 1), V2(0, 1), V2(1, 0), 0.0f},
        {"crossing, length 0.1", V2(0, 0), V2(0.1f, 0), V2(0.05f, -0.05f), V2(0.05f, 0.05f), 0.0f},
        {"T, length 0.1", V2(0, 0), V2(0.1f, 0), V2(0.05f, 0.02f), V2(0.05f, 0.1f), 0.02f},
        {"parallel, one apart", V2(0, 0), V2(1, 0), V2(0, 1), V2(1, 1), 1.0f},
        {"parallel, shifted", V2(0, 0), V2(1, 0), V2(3, 1), V2(4, 1), 2.2360680f},
        {"collinear, apart", V2(0, 0), V2(1, 0), V2(2, 0), V2(3, 0), 1.0f},
        {"end to middle", V2(0, 0), V2(2, 0), V2(1, 0.5f), V2(1, 3), 0.5f},
        {"ends nearest", V2(0, 0), V2(1, 0), V2(2, 1), V2(3, 5), 1.4142135f},
        {"a point and a segment", V2(0.5f, 0.3f), V2(0.5f, 0.3f), V2(0, 0), V2(1, 0), 0.3f},
        {"a segment and a point", V2(0, 0), V2(1, 0), V2(2, 0), V2(2, 0), 1.0f},
        {"two points", V2(0, 0), V2(0, 0), V2(3, 4), V2(3, 4), 5.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.distance, segmentDistance2(c.p0, c.p1, c.q0, c.q1), 1e-6f);
        // Exchanges the two segments and also reverses one of them; neither may change the
        // distance.
        EXPECT_NEAR(c.distance, segmentDistance2(c.q1, c.q0, c.p0, c.p1), 1e-6f);
        // Lifting all four points to z = 7 keeps the problem planar, so the 3D version has to
        // agree with the 2D one.
        EXPECT_NEAR(c.distance, segmentDistance3(V3(c.p0, 7), V3(c.p1, 7), V3(c.q0, 7), V3(c.q1, 7)), 1e-6f);
    }
    // Skew segments, which the lifted cases cannot produce: seen from above they cross at (0.5,
    // 0), but one lies a unit higher.
    EXPECT_NEAR(1.0f, segmentDistance3(V3(0, 0, 0), V3(1, 0, 0), V3(0.5f, -1, 1), V3(0.5f, 1, 1)), 1e-6f);
    EXPECT_NEAR(0.0f, segmentDistance3(V3(0, 0, 0), V3(0.1f, 0, 0), V3(0.05f, -0.05f, 0), V3(0.05f, 0.05f, 0)),
                1e-6f);
}

TEST(GeometryQueries, ClosestApproach)
{
    struct Case
    {
        const char* name;
        V3 p, u, q, v;
        float time;
        float distance;
    };
    // The time minimizes |(p - q) + t(u - v)|. Head on, p - q is (-10, -1, 0) and u - v is (2, 0,
    // 0), so t = 20 / 4 = 5. The time may be negative: the pair already past was nearest at -5,
    // and the distance is the one at that moment, 1, not the present one. With equal velocities
    // the gap never changes, and the time is 0.
    const Case cases[] = {
        {"head on, one apart", V3(0, 0, 0), V3(1, 0, 0), V3(10, 1, 0), V3(-1, 0, 0), 5.0f, 1.0f},
        // Slow movers are not frozen at t = 0 by an absolute threshold.
        {"slow movers", V3(0, 0, 0), V3(0.01f, 0, 0), V3(0.1f, 0.01f, 0), V3(-0.01f, 0, 0), 5.0f, 0.01f},
        {"already past", V3(0, 0, 0), V3(-1, 0, 0), V3(10, 1, 0), V3(1, 0, 0), -5.0f, 1.0f},
        {"moving alike", V3(0, 0, 0), V3(1, 2, 3), V3(3, 4, 0), V3(1, 2, 3), 0.0f, 5.0f},
        {"standing still", V3(0, 0, 0), V3(0, 0, 0), V3(0, 3, 4), V3(0, 0, 0), 0.0f, 5.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.time, closestApproachTime(c.p, c.u, c.q, c.v), 1e-5f);
        EXPECT_NEAR(c.distance, closestApproachDistance(c.p, c.u, c.q, c.v), 1e-5f);
    }
}

TEST(GeometryQueries, ProjectTriangle2)
{
    float minimum = 0;
    float maximum = 0;
    // The axis is the last argument and is not normalized: the dot products with (1, 1) are 1, 1
    // and -1, where a unit axis would give about 0.707.
    projectTriangle2(V2(1, 0), V2(-2, 3), V2(0, -1), V2(1, 1), minimum, maximum);
    EXPECT_FLOAT_EQ(-1.0f, minimum);
    EXPECT_FLOAT_EQ(1.0f, maximum);
    // Both outputs still hold -1 and 1 from the first call, so getting 2 and 2 shows that they are
    // overwritten and not widened.
    projectTriangle2(V2(2, 2), V2(2, 2), V2(2, 2), V2(0, 1), minimum, maximum);
    EXPECT_FLOAT_EQ(2.0f, minimum);
    EXPECT_FLOAT_EQ(2.0f, maximum);
}
