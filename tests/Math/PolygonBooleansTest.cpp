/*
 * Checks the polygon operations: union, intersection, difference, predicates, line clipping and
 * convex hull. Simple shapes have results worked out by hand; random and slanted ones are measured
 * against the clipper library, which computes the same areas on integer coordinates. The
 * operations on whole lists are also compared with a fold that applies the two-operand form once
 * per polygon. Results are mostly compared by area, ring count and orientation, since outer rings
 * must be counter-clockwise and holes clockwise, while the first point of a ring may differ.
 * Polygon operations append to their output, which is why many tests put a marker polygon in
 * first.
 */
#include "Math/PolygonBooleans.h"

#include "RoomPlan.h"

#include <clipper.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <cmath>
#include <random>
#include <string>

namespace polygon_booleans_test
{
using V2 = math::Vector2<float>;
using Ring = math::Ring2<float>;
using math::MultiPolygon2;
using math::Polygon2;
using math::PolygonList;

namespace
{
// Takes two opposite corners, not a corner and a size. The ring is counter-clockwise as long as x0
// < x1 and y0 < y1.
Ring square(float x0, float y0, float x1, float y1)
{
    return Ring{V2(x0, y0), V2(x1, y0), V2(x1, y1), V2(x0, y1)};
}

// Holes are taken as they come, so the caller has to pass them clockwise, usually through
// reversed().
Polygon2 polygon(const Ring& outer, std::vector<Ring> holes = {})
{
    Polygon2 p;
    p.outer = outer;
    p.inners = std::move(holes);
    return p;
}

// Area in double precision: outer rings positive, clockwise holes negative.
double ringArea(const std::vector<V2>& r)
{
    // Each step adds the cross product of a point and its predecessor, with j starting at the last
    // point to close the ring. The unit square sums to 2, halved to 1. For an empty ring j wraps
    // around, but the loop body never runs.
    double sum = 0.0;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
        sum += double(r[j].x) * r[i].y - double(r[i].x) * r[j].y;
    return r.size() < 3 ? 0.0 : 0.5 * sum;
}

// Clockwise holes add a negative amount, so a plain sum is the net area: a 4 by 4 square with a 1
// by 1 hole gives 16 - 1 = 15.
double area(const PolygonList& polygons)
{
    double total = 0.0;
    for (const Polygon2& p : polygons)
    {
        total += ringArea(p.outer);
        for (const Ring& hole : p.inners)
            total += ringArea(hole);
    }
    return total;
}

// A random simple counter-clockwise polygon, star-shaped around its centre:
// increasing angles with gaps below pi, random radii.
Ring randomStar(std::mt19937& rng)
{
    std::uniform_real_distribution<float> centre(-3.0f, 3.0f);
    std::uniform_real_distribution<float> radius(0.5f, 4.0f);
    std::uniform_real_distribution<float> jitter(0.0f, 0.5f);
    std::uniform_int_distribution<int> count(4, 12);
    const V2 c(centre(rng), centre(rng));
    const int n = count(rng);
    Ring r;
    for (int k = 0; k < n; ++k)
    {
        // The jitter stays below half a step, so neighbouring angles are between 0.5 and 1.5 steps
        // apart. With the fewest points, 4, that is at most 135 degrees, which keeps the star
        // simple and its centre inside.
        const float a = (float(k) + jitter(rng)) * 6.2831853f / float(n);
        const float len = radius(rng);
        r.push_back(V2(c.x + len * std::cos(a), c.y + len * std::sin(a)));
    }
    return r;
}

// Clipper works on integers, so coordinates are scaled by 2^20 = 1048576 and rounded: 0.5 becomes
// 524288. The rounding error is about half a millionth of a unit per coordinate.
constexpr double kClipperScale = 1 << 20;

ClipperLib::Path toPath(const Ring& r)
{
    ClipperLib::Path path;
    for (const V2& p : r)
        path.push_back(ClipperLib::IntPoint(std::llround(p.x * kClipperScale), std::llround(p.y * kClipperScale)));
    return path;
}

// The area of an operation on every ring of the subjects and of the clips,
// by the independent clipper.
double clipperArea(const std::vector<Ring>& subjects, const std::vector<Ring>& clips, ClipperLib::ClipType type)
{
    // With the non-zero rule, overlapping rings of the same direction simply merge, so a list of
    // clips acts as its union. Clipper returns holes with the opposite direction, and their
    // negative areas make the sum a net area. Both factors of an area are scaled, hence the
    // division by the scale squared.
    ClipperLib::Clipper clipper;
    for (const Ring& ring : subjects)
        clipper.AddPath(toPath(ring), ClipperLib::ptSubject, true);
    for (const Ring& ring : clips)
        clipper.AddPath(toPath(ring), ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    clipper.Execute(type, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double total = 0.0;
    for (const ClipperLib::Path& path : solution)
        total += ClipperLib::Area(path);
    return total / (kClipperScale * kClipperScale);
}

double clipperArea(const Ring& a, const Ring& b, ClipperLib::ClipType type)
{
    return clipperArea(std::vector<Ring>{a}, std::vector<Ring>{b}, type);
}
} // namespace

TEST(PolygonBooleans, SignedArea)
{
    EXPECT_EQ(math::signedArea(square(0, 0, 1, 1)), 1.0f);
    EXPECT_EQ(math::signedArea(square(0, 0, 1, 1).reversed()), -1.0f);
    // Repeating the first point at the end adds an edge of length zero and must not change the
    // area. Rings of fewer than three points have none.
    EXPECT_EQ(math::signedArea(Ring{V2(0, 0), V2(1, 0), V2(1, 1), V2(0, 1), V2(0, 0)}), 1.0f);
    EXPECT_EQ(math::signedArea(Ring{V2(0, 0), V2(1, 0)}), 0.0f);
    EXPECT_EQ(math::signedArea(Ring()), 0.0f);
}

TEST(PolygonBooleans, UnionOfOverlappingSquares)
{
    // The polygon far away from the operands shows that the union is appended and earlier content
    // stays untouched.
    PolygonList out(1, polygon(square(10, 10, 11, 11)));
    math::computeUnion(polygon(square(0, 0, 2, 2)), polygon(square(1, 1, 3, 3)), out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], polygon(square(10, 10, 11, 11))); // earlier content kept
    const Polygon2& u = out[1];
    EXPECT_TRUE(u.inners.empty());
    // Each square loses the one corner that lies inside the other, which leaves 3 + 3, and the
    // crossings (2, 1) and (1, 2) make 8. The area is 4 + 4 - 1 = 7.
    EXPECT_EQ(u.outer.size(), 8u); // open: the first point is not repeated
    EXPECT_NE(u.outer.front(), u.outer.back());
    EXPECT_NEAR(math::signedArea(u.outer), 7.0f, 1e-5f);

    // The other operand orders give the same area.
    MultiPolygon2 many;
    many.push_back(polygon(square(1, 1, 3, 3)));
    PolygonList viaMulti;
    // These four calls go through different overloads, mixing single polygons, multipolygons and a
    // bare ring. Each appends one polygon to the same list, hence the count of 4.
    math::computeUnion(many, polygon(square(0, 0, 2, 2)), viaMulti);
    math::computeUnion(polygon(square(0, 0, 2, 2)), many, viaMulti);
    math::computeUnion(many, MultiPolygon2{polygon(square(0, 0, 2, 2))}, viaMulti);
    math::computeUnion(MultiPolygon2{polygon(square(0, 0, 2, 2))}, square(1, 1, 3, 3), viaMulti);
    ASSERT_EQ(viaMulti.size(), 4u);
    for (const Polygon2& p : viaMulti)
        EXPECT_NEAR(math::signedArea(p.outer), 7.0f, 1e-5f);
}

TEST(PolygonBooleans, DifferenceMakesAClockwiseHole)
{
    PolygonList out;
    // The removed square lies wholly inside, so the result keeps its outer ring of 16 and gains a
    // hole of -1 instead of being cut open.
    math::computeDifference(polygon(square(0, 0, 4, 4)), polygon(square(1, 1, 2, 2)), out);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].inners.size(), 1u);
    EXPECT_NEAR(math::signedArea(out[0].outer), 16.0f, 1e-5f);
    EXPECT_NEAR(math::signedArea(out[0].inners[0]), -1.0f, 1e-5f);
    EXPECT_NE(out[0].inners[0].front(), out[0].inners[0].back());

    // A multipolygon minus a polygon keeps its order of operands.
    PolygonList rest;
    // The small square less the big one leaves nothing. With the operands exchanged the result
    // would be a polygon with a hole, so an empty list proves the order.
    math::computeDifference(MultiPolygon2{polygon(square(1, 1, 2, 2))}, polygon(square(0, 0, 4, 4)), rest);
    EXPECT_TRUE(rest.empty());
}

TEST(PolygonBooleans, EmptyOperandsTable)
{
    const Polygon2 empty;
    const Polygon2 sq = polygon(square(0, 0, 1, 1));
    const Polygon2 clockwise = polygon(square(0, 0, 1, 1).reversed());
    const Polygon2 far = polygon(square(5, 5, 6, 6));
    enum Op
    {
        Union,
        Intersection,
        Difference
    };
    // The operands are references to the polygons declared above, which must outlive the table.
    struct Case
    {
        const char* what;
        Op op;
        const Polygon2& a;
        const Polygon2& b;
        double area;
        size_t count;
    };
    const Case cases[] = {
        {"empty union empty", Union, empty, empty, 0.0, 0},
        {"square union empty", Union, sq, empty, 1.0, 1},
        {"empty union square", Union, empty, sq, 1.0, 1},
        {"clockwise union empty drops the clockwise ring", Union, clockwise, empty, 0.0, 0},
        {"square intersect empty", Intersection, sq, empty, 0.0, 0},
        {"empty intersect square", Intersection, empty, sq, 0.0, 0},
        {"disjoint intersection", Intersection, sq, far, 0.0, 0},
        {"empty minus square", Difference, empty, sq, 0.0, 0},
        {"square minus empty", Difference, sq, empty, 1.0, 1},
        {"square minus itself", Difference, sq, sq, 0.0, 0},
    };
    for (const Case& c : cases)
    {
        // Lies far from every operand, so it can neither merge with a result nor be mistaken for
        // one.
        const Polygon2 marker = polygon(square(20, 20, 21, 21));
        PolygonList out{marker};
        if (c.op == Union)
            math::computeUnion(c.a, c.b, out);
        else if (c.op == Intersection)
            math::computeIntersection(c.a, c.b, out);
        else
            math::computeDifference(c.a, c.b, out);
        ASSERT_GE(out.size(), 1u) << c.what;
        EXPECT_EQ(out[0], marker) << c.what;
        // The marker is not counted. The assertion on the size before it matters, because size() -
        // 1 would wrap around for an empty list.
        EXPECT_EQ(out.size() - 1, c.count) << c.what;
        out.erase(out.begin());
        EXPECT_NEAR(area(out), c.area, 1e-6) << c.what;
    }
    PolygonList out;
    // An empty ring adds nothing, so the single polygon expected afterwards comes from the second
    // call: the overlap of 0.5 by 0.5, area 0.25.
    math::computeIntersection(Ring(), MultiPolygon2{sq}, out);
    math::computeIntersection(square(0.5f, 0.5f, 2, 2), MultiPolygon2{sq}, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(area(out), 0.25, 1e-6);
}

TEST(PolygonBooleans, AreasAgreeWithAnIndependentClipper)
{
    // A fixed seed keeps the thousand pairs the same from run to run, so a reported pair number
    // can be looked up again.
    std::mt19937 rng(2024);
    for (int i = 0; i < 1000; ++i)
    {
        const Ring a = randomStar(rng);
        const Ring b = randomStar(rng);
        PolygonList unionOut, intersectionOut, differenceOut;
        math::computeUnion(polygon(a), polygon(b), unionOut);
        math::computeIntersection(polygon(a), polygon(b), intersectionOut);
        math::computeDifference(polygon(a), polygon(b), differenceOut);
        const double areaA = ringArea(a);
        const double areaB = ringArea(b);
        const double u = area(unionOut);
        const double n = area(intersectionOut);
        const double d = area(differenceOut);
        const double tol = 1e-4 * (areaA + areaB);
        // Two identities that need no second library: union plus intersection equals the sum of
        // both areas, and difference plus intersection equals the first area. The clipper
        // comparison after them catches errors that cancel out in these sums.
        ASSERT_NEAR(u + n, areaA + areaB, tol) << "pair " << i;
        ASSERT_NEAR(d + n, areaA, tol) << "pair " << i;
        ASSERT_NEAR(u, clipperArea(a, b, ClipperLib::ctUnion), tol) << "pair " << i;
        ASSERT_NEAR(n, clipperArea(a, b, ClipperLib::ctIntersection), tol) << "pair " << i;
        ASSERT_NEAR(d, clipperArea(a, b, ClipperLib::ctDifference), tol) << "pair " << i;
        for (const Polygon2& p : unionOut)
        {
            ASSERT_GT(math::signedArea(p.outer), 0.0f) << "pair " << i;
            for (const Ring& hole : p.inners)
                ASSERT_LT(math::signedArea(hole), 0.0f) << "pair " << i;
        }
    }
}

TEST(PolygonBooleans, Predicates)
{
    // Containment allows shared boundaries, so the ring contains itself. An empty ring is
    // contained in nothing, and an empty multipolygon contains nothing.
    const Ring a = square(0, 0, 2, 2);
    EXPECT_TRUE(math::contains(a, square(0, 0, 1, 1))); // shares part of the boundary from inside
    EXPECT_TRUE(math::contains(a, a));
    EXPECT_FALSE(math::contains(a, square(5, 5, 6, 6)));
    EXPECT_FALSE(math::contains(a, Ring()));
    EXPECT_TRUE(math::contains(MultiPolygon2{polygon(a)}, square(0.5f, 0.5f, 1, 1)));
    EXPECT_FALSE(math::contains(MultiPolygon2{}, square(0.5f, 0.5f, 1, 1)));

    const MultiPolygon2 area{polygon(a)};
    // Shares only the edge x = 2 with the area. That is enough for intersects, which counts
    // boundaries, but not for interiorsIntersect, which needs common inner points.
    const MultiPolygon2 neighbour{polygon(square(2, 0, 4, 2))};
    const MultiPolygon2 overlapping{polygon(square(1, 1, 3, 3))};
    const MultiPolygon2 far{polygon(square(5, 5, 6, 6))};
    EXPECT_FALSE(math::interiorsIntersect(area, neighbour));
    EXPECT_TRUE(math::interiorsIntersect(area, overlapping));
    EXPECT_FALSE(math::interiorsIntersect(area, far));
    EXPECT_FALSE(math::interiorsIntersect(area, MultiPolygon2{}));
    EXPECT_TRUE(math::intersects(area, neighbour));
    EXPECT_FALSE(math::intersects(area, far));
    // Touching at the single corner (2, 2) already counts as intersecting.
    EXPECT_TRUE(math::intersects(a, square(2, 2, 3, 3)));
    EXPECT_TRUE(math::intersects(a, far) == false);
    EXPECT_FALSE(math::intersects(Ring(), area));

    using Segment = math::Segment2<float>;
    const std::vector<Segment> inside{Segment(V2(0.5f, 0.5f), V2(1.5f, 1.5f))};
    const std::vector<Segment> alongEdge{Segment(V2(2, 0), V2(2, 2))};
    // Both ends lie outside the square and only the middle passes through it, so testing the end
    // points would not find this crossing.
    const std::vector<Segment> crossing{Segment(V2(-1, 1), V2(3, 1))};
    const std::vector<Segment> outside{Segment(V2(5, 0), V2(6, 0))};
    EXPECT_TRUE(math::intersects(area, inside));
    EXPECT_TRUE(math::intersects(area, alongEdge));
    EXPECT_FALSE(math::intersects(area, outside));
    EXPECT_FALSE(math::intersects(area, std::vector<Segment>{}));
    EXPECT_TRUE(math::interiorsIntersect(area, inside));
    EXPECT_TRUE(math::interiorsIntersect(area, crossing));
    EXPECT_FALSE(math::interiorsIntersect(area, alongEdge));
    EXPECT_FALSE(math::interiorsIntersect(area, outside));
}

TEST(PolygonBooleans, SubtractAreaFromLines)
{
    const MultiPolygon2 area{polygon(square(0, 0, 2, 2))};
    math::MultiLineString2<float> lines(3);
    lines[0] = {V2(-1, 1), V2(3, 1)};  // crosses the square
    lines[1] = {V2(0.5f, 0.5f), V2(1.5f, 0.5f)}; // wholly inside
    // lines[2] stays empty
    math::MultiLineString2<float> result(5);
    math::subtractAreaFromLines(lines, area, result);
    // The crossing line leaves -1 to 0 and 2 to 3, two pieces with a total length of 2. The inside
    // line and the empty line leave nothing.
    ASSERT_EQ(result.size(), 2u);
    double length = 0.0;
    for (const auto& piece : result)
    {
        ASSERT_EQ(piece.size(), 2u);
        length += piece[0].distance(piece[1]);
        EXPECT_TRUE(piece[0].x <= 0.0f || piece[0].x >= 2.0f);
    }
    EXPECT_NEAR(length, 2.0, 1e-6);

    // The result may be the object that held the input.
    math::MultiLineString2<float> same(1);
    same[0] = {V2(3, 0), V2(4, 0)};
    // Input and result are one object here, so the input must not be cleared before it has been
    // read. The line lies outside the area and comes back whole.
    math::subtractAreaFromLines(same, area, same);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0][1], V2(4, 0));
}

// The pieces inside an area: the crossing line keeps its middle, the inside
// line stays whole, the outside one goes.
TEST(PolygonBooleans, IntersectLinesWithArea)
{
    const MultiPolygon2 area{polygon(square(0, 0, 2, 2))};
    math::MultiLineString2<float> lines(3);
    lines[0] = {V2(-1, 1), V2(3, 1)};
    lines[1] = {V2(0.5f, 0.5f), V2(1.5f, 0.5f)};
    lines[2] = {V2(3, 0), V2(4, 0)};
    math::MultiLineString2<float> result;
    math::intersectLinesWithArea(lines, area, result);
    ASSERT_EQ(result.size(), 2u);
    // Compared point by point, so the kept middle must also run in the direction of the original
    // line.
    EXPECT_EQ(result[0], math::LineString2<float>({V2(0, 1), V2(2, 1)}));
    EXPECT_EQ(result[1], lines[1]);
}

TEST(PolygonBooleans, ConvexHull)
{
    // (1, 1) lies inside the others and must not become a corner. The remaining four span a 2 by 2
    // square, area 4.
    const std::vector<V2> points{V2(0, 0), V2(2, 2), V2(1, 1), V2(2, 0), V2(0, 2)};
    Ring hull;
    math::convexHull(points, hull);
    ASSERT_EQ(hull.size(), 4u);
    EXPECT_EQ(math::signedArea(hull), 4.0f);
    EXPECT_NE(hull.front(), hull.back());
    // The hull may start at any corner, so each one is looked up instead of being compared by
    // position.
    for (const V2& corner : {V2(0, 0), V2(2, 0), V2(2, 2), V2(0, 2)})
        EXPECT_NE(std::find(hull.begin(), hull.end(), corner), hull.end());
    Ring untouched{V2(7, 7)};
    // Without points there is no hull, and the output ring keeps what it held.
    math::convexHull({}, untouched);
    EXPECT_EQ(untouched, Ring{V2(7, 7)});
}

namespace
{
// The union built one polygon at a time into a growing result, the way
// callers combined many polygons before the union of a list: its reference.
PolygonList foldedUnion(const PolygonList& polygons)
{
    MultiPolygon2 accumulated;
    for (const Polygon2& p : polygons)
    {
        // A fresh list every round: computeUnion appends, so a reused one would still hold the
        // previous, smaller union. The first round joins the polygon with an empty multipolygon.
        PolygonList out;
        math::computeUnion(accumulated, p, out);
        accumulated.assign(out.begin(), out.end());
    }
    return PolygonList(accumulated.begin(), accumulated.end());
}

PolygonList foldedDifference(const Polygon2& from, const PolygonList& removed)
{
    // Each round cuts one polygon from what the previous rounds left. Once nothing is left,
    // further rounds work on an empty multipolygon and stay empty.
    MultiPolygon2 remaining{from};
    for (const Polygon2& p : removed)
    {
        PolygonList out;
        math::computeDifference(remaining, p, out);
        remaining.assign(out.begin(), out.end());
    }
    return PolygonList(remaining.begin(), remaining.end());
}

// Counts one outer ring per polygon plus its holes. A lost or extra hole shows up here even when
// it is too small to change the area noticeably.
size_t ringCount(const PolygonList& polygons)
{
    size_t rings = 0;
    for (const Polygon2& p : polygons)
        rings += 1 + p.inners.size();
    return rings;
}

PolygonList roomGrid(int columns, int rows, float x0, float y0, float grow, std::mt19937& rng)
{
    return testsupport::roomPlan(columns, rows, x0, y0, grow, rng, 3);
}

double clipperUnionArea(const PolygonList& polygons)
{
    // All rings go in as subjects. Inside a hole the winding is 1 - 1 = 0, which the positive rule
    // leaves out; where another room covers the hole it is 1 - 1 + 1 = 1, which counts as filled.
    ClipperLib::Clipper clipper;
    for (const Polygon2& p : polygons)
    {
        clipper.AddPath(toPath(p.outer), ClipperLib::ptSubject, true);
        for (const Ring& hole : p.inners)
            clipper.AddPath(toPath(hole), ClipperLib::ptSubject, true);
    }
    ClipperLib::Paths solution;
    // Holes are clockwise: the positive rule leaves them out of their room
    // and lets any other room fill them.
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftPositive, ClipperLib::pftPositive);
    double total = 0.0;
    for (const ClipperLib::Path& path : solution)
        total += ClipperLib::Area(path);
    return total / (kClipperScale * kClipperScale);
}

void expectWellOriented(const PolygonList& polygons, const std::string& name)
{
    // A ring of zero area fails too, so collapsed leftovers are reported along with wrongly turned
    // rings.
    for (const Polygon2& p : polygons)
    {
        EXPECT_GT(math::signedArea(p.outer), 0.0f) << name;
        for (const Ring& hole : p.inners)
            EXPECT_LT(math::signedArea(hole), 0.0f) << name;
    }
}
} // namespace

// The union of a list gives the fold's area and rings on plans of many
// rooms, and the area an independent clipper gives.
TEST(PolygonBooleans, UnionOfAllMatchesTheFold)
{
    // One generator serves the whole table. The shuffle and the stars draw from it, so an extra
    // draw placed before them changes their data.
    std::mt19937 rng(118);
    struct Case
    {
        std::string name;
        PolygonList polygons;
        size_t rings;
        // Relative; rooms that meet along shared or overlapping edges give
        // the same points both ways.
        double tolerance;
    };
    std::vector<Case> cases;
    cases.push_back({"touching rooms", roomGrid(6, 4, 0, 0, 0.0f, rng), 1, 1e-9});
    cases.push_back({"overlapping rooms", roomGrid(10, 5, 0, 0, 0.05f, rng), 1, 1e-9});
    {
        // Each room has a hole; its right neighbour covers half of it.
        PolygonList rooms;
        for (int i = 0; i < 12; ++i)
        {
            // Rooms are 4 wide and start every 3, so each overlaps the next by 1. The hole spans
            // 2.5 to 3.5 and the neighbour begins at 3, leaving half of it. The last room has no
            // right neighbour and keeps its hole whole: 12 holes and one outline make 13 rings.
            const float x = float(i) * 3.0f;
            rooms.push_back(polygon(square(x, 0, x + 4, 4), {square(x + 2.5f, 1, x + 3.5f, 3).reversed()}));
        }
        // Edges cross inside edges here: the library computes those points on
        // its grid and rounds them back to float, in a different order.
        cases.push_back({"rooms with holes", rooms, 13, 1e-7});
    }
    {
        // Three blocks far apart and a lone room: four polygons.
        PolygonList rooms = roomGrid(3, 2, 0, 0, 0.0f, rng);
        for (const Polygon2& p : roomGrid(4, 1, 100, 0, 0.02f, rng))
            rooms.push_back(p);
        for (const Polygon2& p : roomGrid(2, 3, 0, 100, 0.0f, rng))
            rooms.push_back(p);
        rooms.push_back(polygon(square(-50, -50, -45, -47)));
        // Mixes the groups so that rooms of one block no longer follow each other in the list; the
        // union must still find which belong together.
        std::shuffle(rooms.begin(), rooms.end(), rng);
        cases.push_back({"disjoint groups", rooms, 4, 1e-9});
    }
    {
        // A ring of rooms around an empty court: one polygon with a hole.
        PolygonList rooms = roomGrid(3, 3, 0, 0, 0.0f, rng);
        // Index 4 is the middle of nine rooms, whether the grid is listed by rows or by columns.
        // The eight others enclose the gap, so two rings are expected.
        rooms.erase(rooms.begin() + 4);
        cases.push_back({"court", rooms, 2, 1e-9});
    }
    cases.push_back({"room inside a room", {polygon(square(0, 0, 10, 10)), polygon(square(2, 2, 4, 4))}, 1, 1e-9});
    cases.push_back({"one room", {polygon(square(0, 0, 4, 3))}, 1, 1e-9});
    cases.push_back({"empty polygons skipped", {Polygon2(), polygon(square(0, 0, 4, 3)), Polygon2()}, 1, 1e-9});
    cases.push_back({"no polygon", {}, 0, 0.0});
    {
        // Slanted edges: crossings are rounded to float in different orders.
        PolygonList stars;
        for (int i = 0; i < 40; ++i)
            stars.push_back(polygon(randomStar(rng)));
        // The number of rings of random stars is not known beforehand, so the fold supplies it.
        // Their area is still checked independently by clipper below.
        cases.push_back({"random stars", stars, ringCount(foldedUnion(stars)), 1e-6});
    }
    for (const Case& c : cases)
    {
        PolygonList united(1, polygon(square(50, 50, 51, 51)));
        math::computeUnionOfAll(c.polygons, united);
        ASSERT_FALSE(united.empty());
        EXPECT_EQ(united[0], polygon(square(50, 50, 51, 51))) << c.name << ": earlier content kept";
        united.erase(united.begin());

        const PolygonList folded = foldedUnion(c.polygons);
        EXPECT_EQ(ringCount(united), c.rings) << c.name;
        EXPECT_EQ(ringCount(folded), c.rings) << c.name;
        // Together with the equal ring counts, equal polygon counts mean that both ways also find
        // the same number of holes.
        EXPECT_EQ(united.size(), folded.size()) << c.name;
        const double expected = area(folded);
        // The tolerance is relative, but never based on less than 1, so small areas are not held
        // to an impossible accuracy. For the empty list it is 0, and the area must be exactly 0.
        EXPECT_NEAR(area(united), expected, c.tolerance * std::max(1.0, expected)) << c.name;
        // Much looser than the comparison with the fold, because clipper rounds every coordinate
        // to its own grid.
        EXPECT_NEAR(area(united), clipperUnionArea(c.polygons), 1e-4 * std::max(1.0, expected)) << c.name;
        expectWellOriented(united, c.name);
    }
}

// A shape less a list: the fold's area and rings, through one overlay of the
// shape.
TEST(PolygonBooleans, DifferenceOfAllMatchesTheFold)
{
    std::mt19937 rng(1180);
    // Reaches from -1 to 41 and from -1 to 16, so the grids that start at the origin leave a
    // border of slab around them where they fit inside.
    const Polygon2 slab = polygon(square(-1, -1, 41, 16));
    struct Case
    {
        std::string name;
        PolygonList removed;
        size_t rings;
    };
    // Fifty separate rooms make 50 holes and the outline, 51 rings. Grown rooms merge into a
    // single hole, which gives 2. Rooms that stick out over the corner only bite into the outline,
    // so 1 ring remains, and a square larger than the slab leaves none.
    const Case cases[] = {
        {"rooms apart", roomGrid(10, 5, 0, 0, -0.05f, rng), 51},
        {"overlapping rooms", roomGrid(10, 5, 0, 0, 0.05f, rng), 2},
        {"rooms beyond the slab", roomGrid(3, 2, 36, 12, 0.0f, rng), 1},
        {"one room", {polygon(square(1, 1, 3, 3))}, 2},
        {"nothing removed", {}, 1},
        {"everything removed", {polygon(square(-2, -2, 42, 17))}, 0},
    };
    for (const Case& c : cases)
    {
        PolygonList remaining;
        math::computeDifferenceOfAll(MultiPolygon2{slab}, c.removed, remaining);
        const PolygonList folded = foldedDifference(slab, c.removed);
        EXPECT_EQ(ringCount(remaining), c.rings) << c.name;
        EXPECT_EQ(ringCount(folded), c.rings) << c.name;
        // Where everything is removed the fold's area is 0, and with it the tolerance, so even a
        // tiny leftover fails.
        EXPECT_NEAR(area(remaining), area(folded), 1e-9 * area(folded)) << c.name;
        expectWellOriented(remaining, c.name);
    }
    // One polygon removed: exactly the plain difference.
    PolygonList single;
    PolygonList plain;
    math::computeDifferenceOfAll(MultiPolygon2{slab}, {polygon(square(1, 1, 3, 3))}, single);
    math::computeDifference(slab, polygon(square(1, 1, 3, 3)), plain);
    // Compares the polygons themselves and not just their areas, so a list of one has to give the
    // same points as the two-operand call.
    EXPECT_EQ(single, plain);
}
// Walls at an angle as the model mitres them: neighbours compute their shared
// inner corner each on its own, a few float steps apart. Whatever the order
// of the walls and the contour's first point, the contour less the walls is
// the floor inside their faces.
TEST(PolygonBooleans, DifferenceOfAllOfWallsAtAnAngleIsOneFloorInEveryOrder)
{
    struct Case
    {
        std::string name;
        Ring2<float> contour;
        PolygonList walls;
        double floor;
    };
    // In the triangle, the first wall puts an inner corner at (2.95916295, 3.88097835) and the
    // second at (2.95916271, 3.88097811), one float step apart in each coordinate. Such a gap or
    // overlap must neither split the floor nor leave a sliver as a second piece.
    const Case cases[] = {
        {"triangle",
         Ring2<float>{{5, 1}, {3, 4}, {0, 3}},
         {polygon({{3, 4}, {2.95916295f, 3.88097835f}, {4.73819923f, 1.2124238f}, {5, 1}, {5.26180077f, 0.787576556f},
                   {3.04083729f, 4.11902142f}}),
          polygon({{0, 3}, {0.29060778f, 2.99145985f}, {2.95916271f, 3.88097811f}, {3, 4}, {3.04083729f, 4.11902142f},
                   {-0.290607929f, 3.00854015f}}),
          polygon({{0, 3}, {-0.290608108f, 3.00854015f}, {5.26180124f, 0.787576437f}, {5, 1}, {4.73819923f, 1.21242356f},
                   {0.290608406f, 2.99145985f}})},
         4.3518348},
        {"four corners, one of them sharp",
         Ring2<float>{{3, 2}, {0, 2}, {7, 1}, {1, 5}},
         {polygon({{7, 1}, {7.96162796f, 0.635340273f}, {0.354606152f, 5.70668793f}, {1, 5}, {1.64539385f, 4.29331207f},
                   {6.03837156f, 1.36466026f}}),
          polygon({{0, 2}, {-2.2909894f, 2.0999999f}, {7.96162891f, 0.635340095f}, {7, 1}, {6.03837204f, 1.36465979f},
                   {2.29099131f, 1.89999986f}}),
          polygon({{3, 2}, {2.75906491f, 2.0999999f}, {-2.2909894f, 2.0999999f}, {0, 2}, {2.29099083f, 1.89999998f},
                   {3.24093461f, 1.89999998f}}),
          polygon({{3, 2}, {3.24093485f, 1.89999998f}, {1.64539349f, 4.29331207f}, {1, 5}, {0.354606867f, 5.70668745f},
                   {2.75906515f, 2.0999999f}})},
         3.1747628},
    };
    for (const Case& c : cases)
    {
        // Indices start in ascending order because next_permutation stops at the last arrangement;
        // from any other start it would skip the earlier ones.
        std::vector<size_t> order(c.walls.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        int orders = 0;
        // Collects every failing order into one text, so a single run shows the whole pattern
        // instead of its first failure.
        std::string wrong;
        do
        {
            PolygonList walls;
            for (size_t i : order)
                walls.push_back(c.walls[i]);
            Ring2<float> contour = c.contour;
            for (size_t first = 0; first < contour.size(); ++first)
            {
                // Three walls in 6 orders with 3 first points make 18 runs, four walls 24 times 4,
                // which is 96.
                ++orders;
                PolygonList floor;
                math::computeDifferenceOfAll(MultiPolygon2{polygon(contour)}, walls, floor);
                // A separate sliver could be too small to change the area by 1e-3, so the number
                // of pieces is checked as well.
                if (floor.size() != 1 || std::fabs(area(floor) - c.floor) > 1e-3)
                {
                    wrong += "\n  walls";
                    for (size_t i : order)
                        wrong += " " + std::to_string(i);
                    wrong += ", contour from point " + std::to_string(first) + ": " + std::to_string(floor.size()) +
                             " pieces, " + std::to_string(area(floor));
                }
                // Moves the first point to the end. The shape stays the same and only its starting
                // point changes.
                std::rotate(contour.begin(), contour.begin() + 1, contour.end());
            }
        } while (std::next_permutation(order.begin(), order.end()));
        EXPECT_EQ("", wrong) << c.name << ", of " << orders << " orders";
    }
}
namespace
{
// A point of a plan turned by angle about the origin and moved by (ox, oy),
// computed in double and rounded to float as the model stores it: corners
// that rooms share are the same floats.
V2 turned(double x, double y, double angle, double ox, double oy)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return V2(float(ox + x * c - y * s), float(oy + x * s + y * c));
}

// Turning and moving keep the direction of the points, so they have to be listed counter-clockwise
// to give a valid outer ring.
Polygon2 turnedPolygon(const std::vector<std::pair<double, double>>& points, double angle, double ox, double oy)
{
    Ring ring;
    for (const auto& p : points)
        ring.push_back(turned(p.first, p.second, angle, ox, oy));
    return polygon(ring);
}

// The corners are given in the plan's own, unturned coordinates, with x0 < x1 and y0 < y1. Boxes
// that belong together must be given the same angle and offset, or their shared corners no longer
// match.
Polygon2 turnedBox(double x0, double y0, double x1, double y1, double angle, double ox, double oy)
{
    return turnedPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, angle, ox, oy);
}

// Plans whose overlays, one polygon at a time, lost or kept whole pieces:
// polygons sharing edges with what is left of the shape, filling it, or
// listed twice. Each is drawn at a sweep of angles.
struct SharedEdgesCase
{
    std::string name;
    // Angles are in radians. The sweep visits firstAngle + k * angleStep for k from 0 to angles -
    // 1.
    double firstAngle;
    double angleStep;
    int angles;
    // Must set both outputs completely for the given angle and not add to what they hold.
    std::function<void(double angle, Polygon2& shape, PolygonList& removed)> draw;
};

const std::vector<SharedEdgesCase>& sharedEdgesCases()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<SharedEdgesCase> cases = {
        {"four rooms sharing edges, the last in the corner", 0.05, 0.002, 100,
         [](double angle, Polygon2& shape, PolygonList& removed) {
             // The first two rooms share the edge x = 4 and the third lies along the top of both.
             // The last touches the third only at (6, 6.1) and shares two sides with the shape
             // itself.
             shape = turnedBox(0, 0, 10, 8, angle, 1.3, 0.7);
             removed = {turnedBox(1, 1, 4, 4, angle, 1.3, 0.7), turnedBox(4, 1, 6, 4, angle, 1.3, 0.7),
                        turnedBox(1, 4, 6, 6.1, angle, 1.3, 0.7), turnedBox(6, 6.1, 10, 8, angle, 1.3, 0.7)};
         }},
        {"twelve rooms filling a room at about 45 degrees", 0.785398 - 0.01, 0.0002, 100,
         [](double angle, Polygon2& shape, PolygonList& removed) {
             // Twelve rooms of 5 by 4 cover the 20 by 12 shape exactly, so the expected area is 0.
             // Whatever the rounding of the turned corners leaves behind must stay within the
             // tolerance.
             shape = turnedBox(0, 0, 20, 12, angle, 2.1, -0.4);
             removed.clear();
             for (int i = 0; i < 4; ++i)
                 for (int j = 0; j < 3; ++j)
                     removed.push_back(turnedBox(5 * i, 4 * j, 5 * i + 5, 4 * j + 4, angle, 2.1, -0.4));
         }},
        {"an L-shaped room less a partition, a room and a strip", 0.02, 0.005, 40,
         [](double angle, Polygon2& shape, PolygonList& removed) {
             // The partition ends at y = 3, with the L's inner corner (4, 3) in the middle of its
             // end. The room and the strip both share its left side x = 3.95, and the strip lies
             // along the top of the room.
             shape = turnedPolygon({{0, 0}, {8, 0}, {8, 3}, {4, 3}, {4, 6}, {0, 6}}, angle, 0.9, -1.1);
             removed = {turnedBox(3.95, 0, 4.05, 3, angle, 0.9, -1.1), turnedBox(0.5, 0.5, 3.95, 2.5, angle, 0.9, -1.1),
                        turnedBox(0, 2.5, 3.95, 3, angle, 0.9, -1.1)};
         }},
        {"walls along the sides and a divider, one of them listed twice", 0.01, 0.007, 100,
         [](double angle, Polygon2& shape, PolygonList& removed) {
             shape = turnedBox(0, 0, 10, 7.5, angle, 3.1, 2.2);
             // The outer walls are 0.2 thick and centred on the sides, so half of each lies
             // outside the shape and they overlap at the corners. The divider starts on the side y
             // = 0, inside the lower wall.
             removed = {turnedBox(-0.1, -0.1, 10.1, 0.1, angle, 3.1, 2.2),
                        turnedBox(9.9, -0.1, 10.1, 7.6, angle, 3.1, 2.2),
                        turnedBox(-0.1, 7.4, 10.1, 7.6, angle, 3.1, 2.2),
                        turnedBox(-0.1, -0.1, 0.1, 7.6, angle, 3.1, 2.2),
                        turnedBox(4.9, 0, 5.1, 3.75, angle, 3.1, 2.2)};
             // Picks another polygon as the angle grows: 0.010 gives 10 % 5 = 0, 0.017 gives 17 %
             // 5 = 2, then 4, 1 and 3. Each of the five is thus the repeated one in turn, and
             // removing it twice must change nothing.
             const size_t twice = size_t(std::lround(angle * 1000)) % removed.size();
             removed.push_back(removed[twice]);
         }},
    };
    return cases;
}
} // namespace

// The shape less the list is the independent clipper's difference, at every
// angle of each sweep.
TEST(PolygonBooleans, DifferenceOfAllOfPolygonsSharingEdgesIsExact)
{
    for (const SharedEdgesCase& c : sharedEdgesCases())
    {
        std::string wrong;
        for (int k = 0; k < c.angles; ++k)
        {
            const double angle = c.firstAngle + c.angleStep * k;
            Polygon2 shape;
            PolygonList removed;
            c.draw(angle, shape, removed);
            std::vector<Ring> clips;
            // Outer rings are enough here because none of the drawn polygons has holes.
            for (const Polygon2& p : removed)
                clips.push_back(p.outer);
            const double expected = clipperArea({shape.outer}, clips, ClipperLib::ctDifference);
            PolygonList remaining;
            math::computeDifferenceOfAll(MultiPolygon2{shape}, removed, remaining);
            // Failing angles are gathered in one text, so the report shows where in the sweep the
            // result goes wrong.
            if (std::fabs(area(remaining) - expected) > 1e-4)
                wrong += "\n  at " + std::to_string(angle) + " rad: " + std::to_string(area(remaining)) + " for " +
                         std::to_string(expected);
            expectWellOriented(remaining, c.name);
        }
        EXPECT_EQ("", wrong) << c.name;
    }
}

// Walls thinner than float coordinates can draw take nothing off, whether
// the library calls their outlines valid or not, alone or in a list.
TEST(PolygonBooleans, DifferenceOfAllIgnoresPolygonsThinnerThanFloat)
{
    const double angle = 0.785398;
    const Polygon2 room = turnedBox(0, 0, 40, 30, angle, 0, 0);
    // The walls are 4e-7 and 2e-8 thick. Their far ends have coordinates near 40 * 0.707 = 28,
    // where neighbouring floats are about 1.9e-6 apart, so the two faces can round to the same
    // points there or cross.
    for (const double half : {2e-7, 1e-8})
    {
        // One wall along each side of the room, centred on it. The corners near the origin can
        // still be told apart in float, so a wall may come out as a thin wedge and not as a plain
        // line.
        const PolygonList walls = {turnedBox(-half, -half, 40 + half, half, angle, 0, 0),
                                   turnedBox(40 - half, -half, 40 + half, 30 + half, angle, 0, 0),
                                   turnedBox(-half, 30 - half, 40 + half, 30 + half, angle, 0, 0),
                                   turnedBox(-half, -half, half, 30 + half, angle, 0, 0)};
        // Besides the full list, two walls are tried alone, since a list of one must ignore such a
        // wall just as well.
        for (const PolygonList& list : {walls, PolygonList{walls[0]}, PolygonList{walls[1]}})
        {
            PolygonList floor;
            math::computeDifferenceOfAll(MultiPolygon2{room}, list, floor);
            EXPECT_NEAR(area(floor), 1200.0, 1e-2) << list.size() << " walls " << 2 * half << " m thick";
        }
    }
    // A wall of a millimetre is no such wall.
    PolygonList floor;
    // The wall is 0.001 wide and crosses the full 30 of the room, so it takes 0.03 off. The
    // tolerance of 1e-4 is far below that, so dropping this wall as too thin would fail the check.
    math::computeDifferenceOfAll(MultiPolygon2{room}, {turnedBox(10, -1, 10.001, 31, angle, 0, 0)}, floor);
    EXPECT_NEAR(area(floor), 1200.0 - 0.03, 1e-4);
}
} // namespace polygon_booleans_test
