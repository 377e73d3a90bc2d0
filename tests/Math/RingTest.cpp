/*
 * Exercises the float rings in two and three dimensions: cleaning and offsetting points,
 * containment and relations between rings, validity, self-intersection, and the free functions
 * that copy rings, polygons and segments into other containers. Many tests are tables of labelled
 * rows walked by one loop, so that a failure names its row. Inputs are built from literals or the
 * square helper, and calls that change a ring in place get their own copy. The tests share no
 * state and can run in any order.
 */
#include "Math/PointLists.h"
#include "Math/Polygon.h"
#include "Math/Ring2.h"
#include "Math/Ring3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace ring_test
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;
using Ring = math::Ring2<float>;
using Ring3 = math::Ring3<float>;
using Segment = math::Segment2<float>;

namespace
{
// For failure messages only. std::to_string prints six decimals, so points that differ by less,
// such as 0 and 1e-8, look the same in the output.
std::string text(const std::vector<V2>& points)
{
    std::string s;
    for (const V2& p : points)
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

// Counter-clockwise from (x0, y0) as long as x0 < x1 and y0 < y1. The validity and offset tests
// depend on that direction, and index-by-index comparisons depend on the starting corner.
Ring square(float x0, float y0, float x1, float y1)
{
    return Ring{V2(x0, y0), V2(x1, y0), V2(x1, y1), V2(x0, y1)};
}

// Compares index by index, so the same ring begun at another corner fails. The size assertion
// leaves only this function, which keeps the loop within both lists while the calling test goes
// on.
void expectRingNear(const std::vector<V2>& actual, const std::vector<V2>& expected, float tol)
{
    ASSERT_EQ(actual.size(), expected.size()) << text(actual);
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE(actual[i].equals(expected[i], tol)) << i << ": " << text(actual);
}
} // namespace

TEST(Ring2, RemoveDuplicatePointsTable)
{
    struct Case
    {
        const char* what;
        Ring input;
        Ring expected;
    };
    // Where near points collapse, the last of the run survives: of the three points around
    // (-2.6238, -2.5171) the expected ring keeps (-2.623809, -2.517104), the third one. A ring
    // reduced to two points becomes empty.
    const Case cases[] = {
        {"consecutive duplicate",
         {V2(30, -13), V2(32, -14), V2(32, -14), V2(33, -15), V2(34, -10), V2(35, -17)},
         {V2(30, -13), V2(32, -14), V2(33, -15), V2(34, -10), V2(35, -17)}},
        {"two points left empty the ring", {V2(30, -13), V2(32, -14), V2(32, -14)}, {}},
        {"repeated closing point",
         {V2(32, -14), V2(33, -15), V2(34, -10), V2(35, -17), V2(32, -14)},
         {V2(32, -14), V2(33, -15), V2(34, -10), V2(35, -17)}},
        {"spike tip and return point",
         {V2(0, 0), V2(4, 0), V2(5, 0), V2(4, 0), V2(4, 4), V2(0, 4)},
         {V2(0, 0), V2(4, 0), V2(4, 4), V2(0, 4)}},
        {"near points within the tolerance",
         {V2(2.708671f, 2.355952f), V2(-2.623810f, 2.355952f), V2(-2.623810f, -2.517104f),
          V2(-2.623810f, -2.517105f), V2(-2.623809f, -2.517104f), V2(1.493952f, -1.417774f),
          V2(1.493951f, -1.417774f)},
         {V2(2.708671f, 2.355952f), V2(-2.623810f, 2.355952f), V2(-2.623809f, -2.517104f),
          V2(1.493951f, -1.417774f)}},
        // The return point of a tip at the end is the first point: both go,
        // rather than leaving the first point as a duplicate of the last.
        {"spike whose tip is the last point",
         {V2(4, 0), V2(4, 4), V2(0, 4), V2(0, 0), V2(4.0005f, 0), V2(5, 0)},
         {V2(4, 4), V2(0, 4), V2(0, 0), V2(4.0005f, 0)}},
        {"empty ring", {}, {}},
    };
    for (const Case& c : cases)
    {
        // The table is const and the call edits the ring in place, so each row works on a copy.
        Ring r = c.input;
        r.removeDuplicatePoints(0.001f);
        EXPECT_EQ(r, c.expected) << c.what << ": " << text(r);
    }

    // Both rules at once in 3D: the tip (5, 0, 1) goes together with its return point, and of the
    // two points 0.0005 apart in z, below the tolerance of 0.001, the later one stays.
    Ring3 r3{V3(0, 0, 0), V3(4, 0, 0), V3(5, 0, 1), V3(4, 0, 0), V3(4, 4, 0), V3(4, 4, 0.0005f), V3(0, 4, 0)};
    r3.removeDuplicatePoints(0.001f);
    EXPECT_EQ(r3, Ring3({V3(0, 0, 0), V3(4, 0, 0), V3(4, 4, 0.0005f), V3(0, 4, 0)}));
}

TEST(Ring2, Offset)
{
    Ring r = square(0, 0, 1, 1);
    // A positive distance moves the edges of a counter-clockwise ring inwards, a negative one
    // outwards. The corner (0, 0) goes to (0.1, 0.1) here and to (-0.1, -0.1) below.
    r.offset(0.1f);
    expectRingNear(r, square(0.1f, 0.1f, 0.9f, 0.9f), 1e-6f);
    r = square(0, 0, 1, 1);
    r.offset(-0.1f);
    expectRingNear(r, square(-0.1f, -0.1f, 1.1f, 1.1f), 1e-6f);
    // A straight-through point moves by 2d.
    r = Ring{V2(0, 0), V2(1, 0), V2(2, 0), V2(2, 2), V2(0, 2)};
    // At a right angle the shifts of the two edges, 0.1 each, are perpendicular. At (1, 0) both
    // point along y, so they add up to 0.2.
    r.offset(0.1f);
    EXPECT_TRUE(r[1].equals(V2(1, 0.2f), 1e-6f)) << text(r);

    // The legs are 0.05 long, shorter than the distance of 0.1, so nothing can remain inside and
    // the ring must come back empty.
    Ring tiny{V2(0, 0), V2(0.05f, 0), V2(0.05f, 0.05f)};
    tiny.offset(0.1f);
    EXPECT_TRUE(tiny.empty());

    // The 3D offset in the plane z = 0 gives the 2D points; tilted, it stays
    // in its plane.
    Ring3 flat{V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0), V3(0, 1, 0)};
    flat.offset(0.1f);
    const V3 expected[4] = {V3(0.1f, 0.1f, 0), V3(0.9f, 0.1f, 0), V3(0.9f, 0.9f, 0), V3(0.1f, 0.9f, 0)};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(flat[i].equals(expected[i], 1e-6f)) << i << flat[i].toString();
    // This square stands in the plane y = 0, so its first corner has to move by 0.1 in x and in z
    // while y stays 0.
    Ring3 wall{V3(0, 0, 0), V3(1, 0, 0), V3(1, 0, 1), V3(0, 0, 1)};
    wall.offset(0.1f);
    EXPECT_TRUE(wall[0].equals(V3(0.1f, 0, 0.1f), 1e-6f)) << wall[0].toString();
    Ring3 line{V3(0, 0, 0), V3(1, 0, 0), V3(2, 0, 0)};
    line.offset(0.1f);
    EXPECT_EQ(line, Ring3({V3(0, 0, 0), V3(1, 0, 0), V3(2, 0, 0)})); // no plane: points stay
    // These points lie on the diagonal x = y = z and turn back at (3, 3, 3), so they span no plane
    // either. A tiny negative distance must leave them alone as well.
    Ring3 slanted{V3(0, 0, 0), V3(1, 1, 1), V3(3, 3, 3), V3(2, 2, 2)};
    slanted.offset(-0.0001f);
    EXPECT_EQ(slanted, Ring3({V3(0, 0, 0), V3(1, 1, 1), V3(3, 3, 3), V3(2, 2, 2)}));
    // Two of three points within |d| + 0.001 of each other: what is left
    // bounds nothing, whichever way the ring moves.
    for (const float d : {0.1f, -0.1f})
    {
        // The closeness counts per axis: the last two points differ by 0.1 in x and 0.1005 in y,
        // both under 0.101, while their straight distance is about 0.142.
        Ring3 pinched{V3(0, 0, 0), V3(1, 0, 0), V3(1.1f, 0.1005f, 0)};
        pinched.offset(d);
        EXPECT_TRUE(pinched.empty()) << d << " " << pinched.toString();
    }
}

TEST(RingDegenerate, SelfTouchesAndCrossingsWithinTolerance)
{
    struct Case
    {
        const char* what;
        Ring ring;
        bool degenerated;
    };
    // With the tolerance of 0.001 a notch tip 0.0005 above the opposite edge counts as touching
    // it, and one 0.5 above does not. Rings of one point or none are not degenerated, whereas
    // isSelfIntersecting is expected to be true for an empty ring.
    const Case cases[] = {
        {"crossing edges", Ring{V2(0, 0), V2(2, 2), V2(2, 0), V2(0, 2)}, true},
        // The ring passes through a point of its first edge at one of its vertices.
        {"touch at a vertex", Ring{V2(0, 0), V2(2, 0), V2(2, 2), V2(1, 0), V2(1, -1)}, true},
        // A notch whose tip rests on the opposite edge.
        {"T-touch", Ring{V2(0, 0), V2(4, 0), V2(4, 4), V2(2.5f, 4), V2(2, 0), V2(1.5f, 4), V2(0, 4)}, true},
        {"T-touch within tolerance",
         Ring{V2(0, 0), V2(4, 0), V2(4, 4), V2(2.5f, 4), V2(2, 0.0005f), V2(1.5f, 4), V2(0, 4)}, true},
        {"notch stopping short", Ring{V2(0, 0), V2(4, 0), V2(4, 4), V2(2.5f, 4), V2(2, 0.5f), V2(1.5f, 4), V2(0, 4)},
         false},
        {"simple square", square(0, 0, 1, 1), false},
        {"clockwise square", square(0, 0, 1, 1).reversed(), false},
        {"L shape", Ring{V2(0, 0), V2(2, 0), V2(2, 1), V2(1, 1), V2(1, 2), V2(0, 2)}, false},
        {"one point", Ring{V2(1, 1)}, false},
        {"no point", Ring{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.degenerated, c.ring.isDegenerated(0.001f)) << c.what;
}

TEST(Ring2, PointAndSegmentContainment)
{
    const Ring ccw = square(0, 0, 2, 2);
    const Ring cw = ccw.reversed();
    // Reversing starts from the former last point; the first point is not kept in front.
    EXPECT_EQ(cw, Ring({V2(0, 2), V2(2, 2), V2(2, 0), V2(0, 0)}));
    // Containment must not depend on the direction of the ring, so both directions get the same
    // questions.
    for (const Ring* r : {&ccw, &cw})
    {
        EXPECT_TRUE(r->containsPoint(V2(1, 1)));
        EXPECT_FALSE(r->containsPoint(V2(3, 1)));
        EXPECT_FALSE(r->containsPoint(V2(-1, 1)));
        EXPECT_TRUE(r->containsSegment(Segment(V2(0.5f, 1), V2(1.5f, 1))));
        EXPECT_FALSE(r->containsSegment(Segment(V2(1, 1), V2(3, 1))));
    }
    EXPECT_TRUE(ccw.containsSegmentDirect(Segment(V2(0.5f, 1), V2(1.5f, 1))));
    EXPECT_FALSE(Ring().containsSegmentDirect(Segment(V2(0.5f, 1), V2(1.5f, 1))));
    // Fewer than three points enclose nothing: not even the ring's own point, or the segment
    // between its two points, is contained.
    EXPECT_FALSE(Ring{V2(0, 0)}.containsPoint(V2(0, 0)));
    EXPECT_FALSE(Ring({V2(0, 0), V2(1, 1)}).containsSegment(Segment(V2(0, 0), V2(1, 1))));

    // Even-odd: the hole of a self-overlapping outline is outside.
    const Ring twice{V2(0, 0), V2(4, 0), V2(4, 4), V2(0, 4), V2(0, 0), V2(3, 1), V2(3, 3), V2(1, 3), V2(1, 1),
                     V2(3, 1)};
    // (0.5, 2) lies between the outer square and the inner loop. Going left from it only the edge
    // x = 0 is met, one crossing, and an odd count means inside.
    EXPECT_TRUE(twice.containsPoint(V2(0.5f, 2)));
}

TEST(Ring2, IntersectionPoints)
{
    const Ring a = square(0, 0, 2, 2);
    const Ring b = square(1, 1, 3, 3);
    // Starts with one point so that the size of 3 below shows that the two crossings are appended.
    std::vector<V2> points{V2(9, 9)};
    EXPECT_TRUE(a.intersectionPoints(b, &points, 1e-4f));
    ASSERT_EQ(points.size(), 3u) << text(points);
    EXPECT_EQ(points[0], V2(9, 9)); // earlier content kept
    const std::vector<V2> found(points.begin() + 1, points.end());
    // The edges cross at (2, 1) and (1, 2); either order is accepted, so the function may walk the
    // edges as it likes.
    EXPECT_TRUE((found == std::vector<V2>{V2(2, 1), V2(1, 2)}) || (found == std::vector<V2>{V2(1, 2), V2(2, 1)}))
        << text(found);

    const Ring corner = square(2, 2, 4, 4);
    std::vector<V2> none;
    // The squares share only the corner (2, 2). With a list to fill this is no intersection and
    // adds no point, but with a null list, two checks below, the same pair counts as meeting.
    // Callers cannot swap one form for the other.
    EXPECT_FALSE(a.intersectionPoints(corner, &none, 1e-4f));
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(a.intersectionPoints(b, nullptr, 1e-4f));
    EXPECT_TRUE(a.intersectionPoints(corner, nullptr, 1e-4f));
    EXPECT_FALSE(a.intersectionPoints(square(5, 5, 6, 6), nullptr, 1e-4f));
    EXPECT_FALSE(a.intersectionPoints(Ring(), nullptr, 1e-4f));
}

TEST(Ring2, RelationsTable)
{
    const Ring a = square(0, 0, 2, 2);
    const Ring inner = square(0.5f, 0.5f, 1.5f, 1.5f);
    // Lies within a but shares the borders x = 0, y = 0 and y = 2 with it, so it tells whether a
    // common border still counts as contained.
    const Ring sharingEdgeInside = square(0, 0, 1, 2);
    const Ring neighbour = square(2, 0, 4, 2);
    const Ring overlapping = square(1, 1, 3, 3);
    const Ring far = square(5, 5, 6, 6);
    const Ring empty;

    EXPECT_TRUE(a.contains(inner));
    EXPECT_TRUE(a.contains(a));
    EXPECT_TRUE(a.contains(sharingEdgeInside));
    EXPECT_FALSE(a.contains(overlapping));
    // An empty ring is neither contained in a nor disjoint from it, so a false answer from one
    // relation does not imply the other.
    EXPECT_FALSE(a.contains(empty));
    EXPECT_TRUE(inner.isWithin(a));
    EXPECT_TRUE(sharingEdgeInside.isCoveredBy(a));
    EXPECT_FALSE(overlapping.isCoveredBy(a));
    EXPECT_TRUE(a.isDisjoint(far));
    EXPECT_FALSE(a.isDisjoint(neighbour));
    EXPECT_FALSE(a.isDisjoint(empty));
    EXPECT_TRUE(a.equals(Ring{V2(2, 0), V2(2, 2), V2(0, 2), V2(0, 0)})); // another starting point
    EXPECT_FALSE(a.equals(inner));
    // The neighbour shares only the edge x = 2 with a. That is enough to touch and to be not
    // disjoint, but the interiors have nothing in common.
    EXPECT_FALSE(a.interiorsIntersect(neighbour));
    EXPECT_TRUE(a.interiorsIntersect(overlapping));
    EXPECT_TRUE(a.interiorsIntersect(inner));
    EXPECT_FALSE(a.interiorsIntersect(far));
    EXPECT_TRUE(a.touches(neighbour));
    EXPECT_FALSE(a.touches(overlapping));
    EXPECT_TRUE(a.overlaps(overlapping));
    // Overlapping needs each ring to have a part outside the other, so a ring lying wholly within
    // a does not overlap it, though their interiors do intersect.
    EXPECT_FALSE(a.overlaps(inner));
    EXPECT_FALSE(empty.overlaps(a));

    EXPECT_TRUE(a.interiorsIntersectSegment(Segment(V2(1, 1), V2(3, 1))));
    // A segment wholly inside counts too; it does not have to cross the border.
    EXPECT_TRUE(a.interiorsIntersectSegment(Segment(V2(0.5f, 0.5f), V2(1, 1))));
    EXPECT_FALSE(a.interiorsIntersectSegment(Segment(V2(2, 0.5f), V2(3, 0.5f)))); // touches the border
    EXPECT_FALSE(a.interiorsIntersectSegment(Segment(V2(0, -1), V2(0, 3)))); // runs along it
    EXPECT_FALSE(a.interiorsIntersectSegment(Segment(V2(5, 5), V2(6, 6))));
}

TEST(Ring2, Validity)
{
    EXPECT_TRUE(square(0, 0, 1, 1).isValid());
    EXPECT_FALSE(square(0, 0, 1, 1).reversed().isValid()); // clockwise
    EXPECT_FALSE(Ring({V2(0, 0), V2(2, 2), V2(2, 0), V2(0, 2)}).isValid()); // bow tie
    EXPECT_FALSE(Ring({V2(0, 0), V2(1, 0)}).isValid());

    EXPECT_TRUE(square(0, 0, 1, 1).hasDistinctPoints());
    EXPECT_FALSE(Ring().hasDistinctPoints());
    // The last point is 1e-8 from the first, so the comparison has to wrap around the end of the
    // ring to find the pair.
    EXPECT_FALSE(Ring({V2(0, 0), V2(1, 0), V2(1, 1), V2(0, 1e-8f)}).hasDistinctPoints());
    // Near 1e6 neighbouring floats are 0.0625 apart, so the first two points are stored one step
    // apart. An absolute tolerance small enough for ordinary coordinates would call them distinct.
    EXPECT_FALSE(Ring({V2(1e6f, 0), V2(1e6f + 0.0625f, 0), V2(0, 5)}).hasDistinctPoints()); // relative tolerance

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        std::vector<V2> points;
        bool valid;
    };
    // isValidRing is laxer than Ring::isValid: two distinct points pass, and so do repeated
    // neighbours and points in one line. It refuses a path that turns straight back, such as (0,
    // 0), (2, 0), (1, 0), as well as NaN and an empty list. The way from the last point back to
    // the first is not held against a ring, or (0, 0), (1, 0) would fail.
    const Case cases[] = {
        {{V2(0, 0), V2(1, 0)}, true},
        {{V2(0, 0), V2(0, 0)}, false},
        {{V2(0, 0), V2(2, 0), V2(1, 0)}, false},
        {{V2(0, 0), V2(2, 0), V2(2, 0), V2(3, 0)}, true},
        {{V2(0, 0), V2(2, 0), V2(2, 1), V2(2, 0)}, false},
        {{V2(0, 0), V2(1, 1), V2(2, 0)}, true},
        {{V2(0, 0), V2(nan, 1)}, false},
        {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(math::isValidRing(c.points), c.valid) << text(c.points);
}

// A coordinate so far out that the library's integer arithmetic overflows:
// the queries that throw there answer cautiously (invalid, not inside,
// meeting) instead of ending the program.
TEST(Ring2, QueriesTheLibraryCannotComputeAnswerCautiously)
{
    // On paper this ring is simple, counter-clockwise and contains the near square, so exact
    // answers would be the opposite of the five expected below. That shows the results come from
    // the cautious fallback and not from the geometry.
    const Ring far{V2(-2.5e30f, 0), V2(4, 0), V2(4, 3), V2(0, 3)};
    const Ring near = square(0, 0, 2, 2);
    EXPECT_FALSE(far.isValid());
    EXPECT_FALSE(far.contains(near));
    EXPECT_FALSE(near.isWithin(far));
    EXPECT_FALSE(near.isCoveredBy(far));
    EXPECT_TRUE(far.overlaps(near));
}

TEST(Ring2, SelfIntersection)
{
    struct Case
    {
        const char* what;
        Ring ring;
        bool expected;
    };
    // A corner in the middle of a straight run is fine, but going back over the previous edge, as
    // from (4, 0) to (2, 0), is an intersection. So is a vertex resting on another edge, like (2,
    // 0) on the edge from (0, 0) to (4, 0).
    const Case cases[] = {
        {"square", square(0, 0, 2, 2), false},
        {"clockwise square", square(0, 0, 2, 2).reversed(), false},
        {"empty", Ring(), true},
        {"bow tie", Ring{V2(0, 0), V2(2, 2), V2(2, 0), V2(0, 2)}, true},
        {"spike back along the previous edge", Ring{V2(0, 0), V2(4, 0), V2(2, 0), V2(2, 2)}, true},
        {"collinear point", Ring{V2(0, 0), V2(1, 0), V2(2, 0), V2(2, 2)}, false},
        {"vertex on another edge", Ring{V2(0, 0), V2(4, 0), V2(4, 2), V2(2, 0.0f), V2(0, 2)}, true},
        {"concave L", Ring{V2(0, 0), V2(2, 0), V2(2, 1), V2(1, 1), V2(1, 2), V2(0, 2)}, false},
        {"short edges crossing below the tolerance",
         Ring{V2(0, 0), V2(0.02f, 0.02f), V2(0.02f, 0), V2(0, 0.02f)}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ring.isSelfIntersecting(0.001f), c.expected) << c.what;
}

// Rings of corners computed as a plan at an angle computes them: exact in
// the ring's own frame, then turned, moved away from the origin and rounded
// to float. Whatever the scale and the angle, corners in one line (one of
// them a float step off its neighbour) leave the ring simple, while edges
// that cross or run back along each other do not. (A corner exactly on
// another edge is left out: rounding puts it on either side.)
TEST(Ring2, SelfIntersectionAtEveryScaleAndAngle)
{
    struct Shape
    {
        const char* what;
        // Kept in double and in the ring's own frame, so that rounding to float happens once,
        // after the turn.
        std::vector<std::pair<double, double>> corners;
        // The index of a corner moved by a float step after rounding: a
        // second corner computed where the one before it is; -1 for none.
        int stepped;
        // 0 along x, 1 along y, 2 back along x.
        int stepDirection;
        bool expected;
    };
    // The stepped rows list (0.4, 0) twice. Both copies round to the same float point, and moving
    // index 2 afterwards leaves them exactly one step apart, at whatever scale.
    const Shape shapes[] = {
        {"corners in one line", {{0, 0}, {0.3, 0}, {0.55, 0}, {1, 0}, {1, 0.6}, {0, 0.6}}, -1, 0, false},
        {"a corner a float step on", {{0, 0}, {0.4, 0}, {0.4, 0}, {1, 0}, {1, 0.6}, {0, 0.6}}, 2, 0, false},
        {"a corner a float step back", {{0, 0}, {0.4, 0}, {0.4, 0}, {1, 0}, {1, 0.6}, {0, 0.6}}, 2, 2, false},
        {"a corner a float step aside", {{0, 0}, {0.4, 0}, {0.4, 0}, {1, 0}, {1, 0.6}, {0, 0.6}}, 2, 1, false},
        {"a short step in one line",
         {{0, 0}, {0.7, 0}, {0.71, 0}, {0.72, 0}, {1, 0}, {1, 0.6}, {0, 0.6}},
         -1,
         0,
         false},
        {"parallel sides close", {{0, 0}, {1, 0}, {1, 0.01}, {0, 0.01}}, -1, 0, false},
        {"an edge running back", {{0, 0}, {1, 0}, {0.6, 0}, {0.6, 0.6}, {0, 0.6}}, -1, 0, true},
        {"a short edge running back", {{0, 0}, {1, 0}, {0.98, 0}, {0.98, 0.6}, {0, 0.6}}, -1, 0, true},
        {"an edge lying along another",
         {{0, 0}, {1, 0}, {1, 0.25}, {0.75, 0.25}, {0.75, 0}, {0.25, 0}, {0.25, 0.25}, {0, 0.25}},
         -1,
         0,
         true},
        {"a bow tie", {{0, 0}, {1, 0.6}, {1, 0}, {0, 0.6}}, -1, 0, true},
        {"short edges crossing",
         {{0, 0}, {1, 0}, {1, 0.6}, {0.52, 0.6}, {0.5, 0.62}, {0.5, 0.6}, {0.52, 0.62}, {0, 0.6}},
         -1,
         0,
         true},
        {"a corner beyond another edge", {{0, 0}, {1, 0}, {1, 0.6}, {0.5, -0.05}, {0, 0.6}}, -1, 0, true},
    };
    const double scales[] = {0.01, 0.1, 1.0, 10.0, 100.0, 1000.0};
    const double angles[] = {0.0, 0.3, 1.0471975511965976, 2.5};
    // Gathers each wrong combination, so that one run shows which scales, angles and tolerances
    // fail together instead of stopping at the first.
    std::string wrong;
    for (const Shape& shape : shapes)
        for (double scale : scales)
            for (double angle : angles)
            {
                // The ring lies a few of its sizes from the origin.
                const double c = std::cos(angle);
                const double s = std::sin(angle);
                Ring ring;
                for (const auto& corner : shape.corners)
                {
                    // The shift is added before scaling, so the distance from the origin grows
                    // with the ring. With scale 10 and angle 0 the corner (0.3, 0) becomes (26,
                    // 17).
                    const double x = (corner.first + 2.3) * scale;
                    const double y = (corner.second + 1.7) * scale;
                    ring.push_back(V2(static_cast<float>(x * c - y * s), static_cast<float>(x * s + y * c)));
                }
                if (shape.stepped >= 0)
                {
                    // A reference, so the step changes the ring itself. It must come after the
                    // rounding above, which would swallow so small a move.
                    V2& p = ring[static_cast<size_t>(shape.stepped)];
                    const float infinity = std::numeric_limits<float>::infinity();
                    // Steps along x follow the turned ring: at 2.5 rad the cosine is about -0.8,
                    // so forward means a smaller x and back a larger one. The step in y goes up at
                    // every angle.
                    if (shape.stepDirection == 1)
                        p.y = std::nextafter(p.y, infinity);
                    else
                        p.x = std::nextafter(p.x, (shape.stepDirection == 0) == (c >= 0) ? infinity : -infinity);
                }
                // The answer may not depend on the tolerance. At scale 0.01 the close parallel
                // sides are only 0.0001 apart, well under 0.001, and must still not count as
                // intersecting.
                for (float tolerance : {1.1920929e-7f, 0.001f})
                    if (ring.isSelfIntersecting(tolerance) != shape.expected)
                        wrong += std::string("\n  ") + shape.what + " at " + std::to_string(scale) + " m, " +
                                 std::to_string(angle) + " rad, tolerance " + std::to_string(tolerance);
            }
    EXPECT_EQ("", wrong);
}

TEST(Ring2, ConversionsToPointLists)
{
    const std::vector<Ring> rings = {square(0, 0, 1, 1), Ring{V2(5, 5), V2(6, 5), V2(6, 7)}, square(2, 2, 3, 3)};
    // Starts with seven lists so that the size of 3 below proves that old content is replaced.
    math::PointLists2<float> lists(7);
    math::ringsToPointLists(rings, lists);
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(std::vector<V2>(lists[1].begin(), lists[1].end()), std::vector<V2>(rings[1].begin(), rings[1].end()));

    std::vector<V2> points{V2(-1, -1)};
    // Appends behind what is there and repeats the first point at the end, so three ring points
    // add four. An empty ring has no first point to repeat and adds nothing.
    math::closeRing(rings[1], points);
    EXPECT_EQ(points, (std::vector<V2>{V2(-1, -1), V2(5, 5), V2(6, 5), V2(6, 7), V2(5, 5)}));
    math::closeRing(Ring(), points);
    EXPECT_EQ(points.size(), 5u);
    // Unlike closeRing this replaces the content and does not repeat the first point.
    math::assignRingPoints(rings[1], points);
    EXPECT_EQ(points.size(), 3u);

    std::vector<math::Polygon2> polygons(1);
    polygons[0].outer = rings[1];
    polygons[0].inners.push_back(rings[0]);
    // Only the outer ring is written, closed to 3 + 1 points; the inner ring yields no list of its
    // own.
    math::polygonsToPointLists(polygons, lists);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].size(), 4u);
    EXPECT_EQ(lists[0].back(), V2(5, 5));

    const std::vector<Segment> segments = {Segment(V2(0, 0), V2(1, 0)), Segment(V2(2, 2), V2(3, 3))};
    math::segmentsToPointLists(segments, lists);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[1][1], V2(3, 3));
    math::segmentToPointLists(segments[0], lists);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].size(), 2u);

    std::vector<Segment> out{Segment(V2(9, 9), V2(9, 9))};
    math::ringsToSegments(rings, out);
    // One segment was there before, and each ring adds one fewer than its points, so the closing
    // edge is not among them. Index 4 is therefore the first segment of the second ring, after the
    // old one and three from the square.
    ASSERT_EQ(out.size(), 1u + 3 + 2 + 3);
    EXPECT_EQ(out[4], Segment(V2(5, 5), V2(6, 5)));

    // More elements than the source has, so the copy must also shrink its target.
    std::vector<Ring> copies(5);
    math::copyRings(rings, copies);
    EXPECT_EQ(copies, rings);
}

TEST(Ring3, PlanarPolygonsIntersect)
{
    const float eps = 1.1920929e-7f;
    struct Case
    {
        const char* what;
        std::vector<V3> a;
        std::vector<V3> b;
        bool expected;
    };
    // The slanted quads are mirror images in y. With their upper edges at y = 0.1 and -0.1 a gap
    // remains; with the signs swapped both pass through y = 0 at about z = 1.9 and cross. Two
    // points make no polygon: the last row is false although that segment meets an edge of the
    // triangle at (0.5, 0, 0).
    const Case cases[] = {
        {"coplanar strips",
         {V3(3, 2, 0), V3(-3, 2, 0), V3(-3, 1, 0), V3(3, 1, 0)},
         {V3(-3, -2, 0), V3(3, -2, 0), V3(3, -1, 0), V3(-3, -1, 0)},
         false},
        {"slanted quads with a gap",
         {V3(3, 2, 0), V3(-3, 2, 0), V3(-3, 0.1f, 2), V3(3, 0.1f, 2)},
         {V3(-3, -2, 0), V3(3, -2, 0), V3(3, -0.1f, 2), V3(-3, -0.1f, 2)},
         false},
        {"crossing slanted quads",
         {V3(3, 2, 0), V3(-3, 2, 0), V3(-3, -0.1f, 2), V3(3, -0.1f, 2)},
         {V3(-3, -2, 0), V3(3, -2, 0), V3(3, 0.1f, 2), V3(-3, 0.1f, 2)},
         true},
        {"too few points", {V3(0, 0, 0), V3(1, 0, 0)}, {V3(0, 0, -1), V3(1, 0, 1), V3(0, 1, 1)}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(math::planarPolygonsIntersect(c.a, c.b, eps), c.expected) << c.what;
}
} // namespace ring_test
