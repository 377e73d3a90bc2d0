/*
 * Checks the tessellator on fixed inputs whose outcome can be worked out by hand: element counts,
 * areas, vertex indices, neighbours and outlines. Helpers build contours as flat lists of x y
 * pairs; run() takes them with a RunOptions and gives back a Result, which the tests read through
 * its elements, vertices and vertexIndices. Tests that need several runs on one object, or input
 * with a stride, call create, addContour, tessellate and destroy themselves. The memory tests pass
 * an allocator record that counts requests or makes them fail, then look at what is still live.
 * The tests share no changing state, so they can run in any order.
 */
#include "Math/Tessellation/Tessellator.h"
#include "Tessellation/TessTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

using namespace math;
using namespace tesstest;

namespace
{
// Passing this normal fixes the orientation: a counter-clockwise contour winds +1 and a clockwise
// one -1. With a null normal a lone clockwise square is covered under the positive rule too.
const float kUp[3] = {0, 0, 1};

// Both directions start at (x0, y0), so only the winding differs. square(1, 1, 2, false) goes
// (1,1), (1,3), (3,3), (3,1).
Contour square(float x0, float y0, float size, bool ccw = true)
{
    Contour c = {x0, y0, x0 + size, y0, x0 + size, y0 + size, x0, y0 + size};
    if (!ccw)
        c = {x0, y0, x0, y0 + size, x0 + size, y0 + size, x0 + size, y0};
    return c;
}

// A regular star polygon {n/k}: n points on a circle, each joined to the k-th next.
Contour star(int n, int k, float radius = 1.0f)
{
    Contour c;
    for (int i = 0; i < n; ++i)
    {
        // The index i * k is taken modulo n before it becomes an angle: star(23, 9) visits points
        // 0, 9, 18, 4 and so on. All n points are reached only if n and k share no factor;
        // otherwise the path repeats a smaller star.
        const double a = 2 * M_PI * static_cast<double>((i * k) % n) / n + 0.1;
        c.push_back(static_cast<float>(radius * std::cos(a)));
        c.push_back(static_cast<float>(radius * std::sin(a)));
    }
    return c;
}

// An index of -1 marks a vertex that matches no input vertex, such as the point (1, 1) where the
// two diagonals of the bow-tie cross.
int createdVertices(const Result& r)
{
    return static_cast<int>(std::count(r.vertexIndices.begin(), r.vertexIndices.end(), -1));
}

// One tessellation run: its input, its options and the outcome expected.
struct TessellationCase
{
    const char* name;
    std::vector<Contour> contours;
    int windingRule;
    // Most corners one element may have. The area check reads each element as a triangle, so rows
    // with another size leave the area unchecked.
    int polySize;
    const float* normal;
    int ok;
    // Number of elements expected; a negative value skips the check, while 0 does demand an empty
    // result.
    int elements;
    double area;  // of the triangles, absolute; < 0: not checked
    int created;  // vertices with input index -1; < 0: not checked
};
} // namespace

// The basic contract in one table: orientation, normal, winding rules, holes,
// crossings, degenerate input and failure returns.
TEST(Tessellator, Cases)
{
    // The outer area is 16 and the hole's is 4. Wound the other way, the hole has winding 0 and
    // leaves 12. Wound the same way it has winding 2, so positive covers all 16, odd leaves 12,
    // and abs >= 2 keeps only the hole's 4.
    const Contour outer = square(0, 0, 4);
    const Contour holeCw = square(1, 1, 2, false);
    const Contour holeCcw = square(1, 1, 2, true);
    // The edges (0,0)-(2,2) and (2,0)-(0,2) cross at (1,1) and leave two triangles of area 1. The
    // left one is counter-clockwise and the right one clockwise, so odd covers 2 and positive,
    // with the normal given, covers 1.
    const Contour bowTie = {0, 0, 2, 2, 2, 0, 0, 2};
    // Without the repeats this is the unit square, so the expected outcome is the same two
    // triangles with no created vertex.
    const Contour repeated = {0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1};
    const Contour line = {0, 0, 1, 0, 1, 0, 0, 0};

    // An empty result and a failed run are different outcomes: an unknown rule or a contour with
    // too few distinct points still returns 1 with no elements, while a polygon size of 2 or no
    // contour at all returns 0.
    const TessellationCase cases[] = {
        {"ccw square", {square(0, 0, 1)}, eTessWindingRulePositive, 3, nullptr, 1, 2, 1.0, 0},
        {"cw square, no normal", {square(0, 0, 1, false)}, eTessWindingRulePositive, 3, nullptr, 1, 2, 1.0, 0},
        {"cw square, normal, positive", {square(0, 0, 1, false)}, eTessWindingRulePositive, 3, kUp, 1, 0, 0.0, 0},
        {"cw square, normal, negative", {square(0, 0, 1, false)}, eTessWindingRuleNegative, 3, kUp, 1, 2, 1.0, 0},
        {"hole wound the other way, positive", {outer, holeCw}, eTessWindingRulePositive, 3, nullptr, 1, 8, 12.0, 0},
        {"hole wound the other way, odd", {outer, holeCw}, eTessWindingRuleOdd, 3, nullptr, 1, 8, 12.0, 0},
        {"hole wound the same way, positive", {outer, holeCcw}, eTessWindingRulePositive, 3, nullptr, 1, -1, 16.0, 0},
        {"hole wound the same way, odd", {outer, holeCcw}, eTessWindingRuleOdd, 3, nullptr, 1, 8, 12.0, 0},
        {"hole wound the same way, abs >= 2", {outer, holeCcw}, eTessWindingRuleAbsGeqTwo, 3, nullptr, 1, 2, 4.0, 0},
        {"unknown winding rule", {outer}, 17, 3, nullptr, 1, 0, 0.0, 0},
        {"bow-tie", {bowTie}, eTessWindingRuleOdd, 3, nullptr, 1, 2, 2.0, 1},
        {"bow-tie, positive keeps one lobe", {bowTie}, eTessWindingRulePositive, 3, kUp, 1, 1, 1.0, 1},
        {"repeated points", {repeated}, eTessWindingRulePositive, 3, nullptr, 1, 2, 1.0, 0},
        {"fewer than three distinct points", {line}, eTessWindingRulePositive, 3, nullptr, 1, 0, 0.0, 0},
        {"polygon size 4", {square(0, 0, 1)}, eTessWindingRulePositive, 4, nullptr, 1, 1, -1.0, 0},
        {"polygon size 2", {square(0, 0, 1)}, eTessWindingRulePositive, 2, nullptr, 0, 0, -1.0, -1},
        {"no contour", {}, eTessWindingRulePositive, 3, nullptr, 0, 0, -1.0, -1},
    };

    for (const TessellationCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        RunOptions options;
        options.windingRule = c.windingRule;
        options.polySize = c.polySize;
        options.normal = c.normal;
        const Result r = run(c.contours, options);
        // A wrong return value ends the whole test here, since the results below mean nothing
        // without it; the trace above names the row.
        ASSERT_EQ(r.ok, c.ok);
        if (c.elements >= 0)
        {
            EXPECT_EQ(r.elementCount, c.elements);
        }
        if (c.area >= 0)
        {
            // Absolute values are summed so that a flipped triangle adds to the total instead of
            // cancelling another one.
            double area = 0;
            for (int i = 0; i < r.elementCount; ++i)
                area += std::fabs(triangleArea2(r, i)) / 2;
            EXPECT_NEAR(area, c.area, 1e-5);
        }
        if (c.created >= 0)
        {
            EXPECT_EQ(createdVertices(r), c.created);
        }
        // Only the upper bound is checked, because an unused slot may hold -1.
        for (int e : r.elements)
            EXPECT_LT(e, r.vertexCount);
    }
}

TEST(Tessellator, SquareKeepsItsInputIndices)
{
    const Result r = run({square(0, 0, 1)});
    ASSERT_EQ(r.ok, 1);
    ASSERT_EQ(r.vertexCount, 4);
    // Compared as a set, since the order of the output vertices is left open. With four vertices,
    // a set of four indices also means that no input vertex appears twice.
    EXPECT_EQ(std::set<int>(r.vertexIndices.begin(), r.vertexIndices.end()), (std::set<int>{0, 1, 2, 3}));
    // Each output vertex carries the coordinates of the input vertex it names.
    const Contour input = square(0, 0, 1);
    for (int i = 0; i < r.vertexCount; ++i)
    {
        // Compared exactly, not within a tolerance: the input floats must come through unchanged.
        EXPECT_EQ(r.vertices[2 * i], input[2 * r.vertexIndices[i]]);
        EXPECT_EQ(r.vertices[2 * i + 1], input[2 * r.vertexIndices[i] + 1]);
    }
    EXPECT_GT(totalArea(r), 0); // counter-clockwise triangles
}

TEST(Tessellator, PolygonSizeFourGivesOneQuad)
{
    RunOptions options;
    options.polySize = 4;
    const Result r = run({square(0, 0, 1)}, options);
    ASSERT_EQ(r.ok, 1);
    ASSERT_EQ(r.elementCount, 1);
    EXPECT_EQ(std::set<int>(r.elements.begin(), r.elements.end()), (std::set<int>{0, 1, 2, 3}));

    // A concave outline cannot become one convex polygon: the pieces are
    // convex, use each corner once, and pad their unused slots with -1.
    options.polySize = 6;
    // An L shape with its one reflex corner at (1, 1). Six corners give 6 - 2 = 4 triangles before
    // merging.
    const Contour ell = {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2};
    const Result l = run({ell}, options);
    ASSERT_EQ(l.ok, 1);
    ASSERT_GE(l.elementCount, 2);
    // Sums the corners of all pieces for the count at the end. Two pieces give 12 - 2 * 2 = 8
    // corners, three give 12 - 2 * 1 = 10.
    int corners = 0;
    for (int f = 0; f < l.elementCount; ++f)
    {
        const int* poly = &l.elements[6 * f];
        // A polygon that fills all six slots has no -1; find then returns the end, and n is 6.
        const int n = static_cast<int>(std::find(poly, poly + 6, -1) - poly);
        ASSERT_GE(n, 3);
        EXPECT_TRUE(std::all_of(poly + n, poly + 6, [](int v) { return v == -1; }));
        corners += n;
        for (int i = 0; i < n; ++i)
        {
            const float* a = &l.vertices[2 * poly[i]];
            const float* b = &l.vertices[2 * poly[(i + 1) % n]];
            const float* c = &l.vertices[2 * poly[(i + 2) % n]];
            // Every three consecutive corners must turn left or run straight on, which makes the
            // piece convex and counter-clockwise. Zero is allowed for collinear corners.
            EXPECT_GE((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]), 0) << "polygon " << f;
        }
    }
    // Every merge removes one edge between two pieces of the 4 triangles.
    EXPECT_EQ(corners, 4 * 3 - 2 * (4 - l.elementCount));
}

TEST(Tessellator, ASecondRunNeedsNewContours)
{
    Tessellator* tess = Tessellator::create(nullptr);
    ASSERT_NE(tess, nullptr);
    const Contour a = square(0, 0, 1);
    tess->addContour(2, a.data(), 2 * sizeof(float), 4);
    EXPECT_EQ(tess->tessellate(eTessWindingRulePositive, eTessElementTypePolygons, 3, 2, nullptr), 1);
    EXPECT_EQ(tess->elementCount(), 2);
    // The first run used up the contour, so this one has no input. It must return 0 and also clear
    // the element count left by the run before.
    EXPECT_EQ(tess->tessellate(eTessWindingRulePositive, eTessElementTypePolygons, 3, 2, nullptr), 0);
    EXPECT_EQ(tess->elementCount(), 0);

    // New contours start a new run, counting input indices from 0 again; a
    // normal given before is not kept, so the clockwise square is covered.
    const Contour b = square(5, 5, 1, false);
    tess->addContour(2, b.data(), 2 * sizeof(float), 4);
    EXPECT_EQ(tess->tessellate(eTessWindingRulePositive, eTessElementTypePolygons, 3, 2, kUp), 1);
    // The run succeeds but covers nothing: against the upward normal the clockwise square has
    // winding -1, which the positive rule leaves out.
    EXPECT_EQ(tess->elementCount(), 0);
    // The contour is added again because the run just made consumed it, even though that run
    // produced no elements.
    tess->addContour(2, b.data(), 2 * sizeof(float), 4);
    EXPECT_EQ(tess->tessellate(eTessWindingRulePositive, eTessElementTypePolygons, 3, 2, nullptr), 1);
    EXPECT_EQ(tess->elementCount(), 2);
    const std::set<int> indices(tess->vertexIndices(), tess->vertexIndices() + tess->vertexCount());
    EXPECT_EQ(indices, (std::set<int>{0, 1, 2, 3}));
    Tessellator::destroy(tess);
}

TEST(Tessellator, ReverseContoursAndThreeDimensionalInput)
{
    RunOptions options;
    options.normal = kUp;
    options.reverse = true;
    // Reversed, the counter-clockwise square counts as clockwise: nothing is left under the
    // default rule, and both triangles come back under the negative rule below.
    EXPECT_EQ(run({square(0, 0, 1)}, options).elementCount, 0);
    options.windingRule = eTessWindingRuleNegative;
    EXPECT_EQ(run({square(0, 0, 1)}, options).elementCount, 2);

    // A square standing in the x-z plane, three floats per vertex with a
    // stride of four floats; the output keeps the three coordinates.
    const float xz[] = {0, 0, 0, 9, 2, 0, 0, 9, 2, 0, 2, 9, 0, 0, 2, 9};
    Tessellator* tess = Tessellator::create(nullptr);
    // The stride is in bytes, 16 here, and steps over the fourth float of each vertex. That filler
    // is 9, a value no coordinate has, so a wrong stride would show up in the checks on y and z.
    tess->addContour(3, xz, 4 * sizeof(float), 4);
    ASSERT_EQ(tess->tessellate(eTessWindingRuleNonZero, eTessElementTypePolygons, 3, 3, nullptr), 1);
    EXPECT_EQ(tess->elementCount(), 2);
    ASSERT_EQ(tess->vertexCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(tess->vertices()[3 * i + 1], 0.0f);
        EXPECT_EQ(tess->vertices()[3 * i + 2], xz[4 * tess->vertexIndices()[i] + 2]);
    }
    Tessellator::destroy(tess);
}

TEST(Tessellator, ConnectedPolygonsNameTheirNeighbours)
{
    RunOptions options;
    options.elementType = eTessElementTypeConnectedPolygons;
    const Result r = run({square(0, 0, 4), square(1, 1, 2, false)}, options);
    ASSERT_EQ(r.ok, 1);
    // A polygon with 8 vertices and one hole splits into 8 + 2 * 1 - 2 = 8 triangles.
    ASSERT_EQ(r.elementCount, 8);
    // Neighbourhood is symmetric, and a ring of 8 triangles has 8 shared edges.
    int shared = 0;
    for (int f = 0; f < r.elementCount; ++f)
    {
        for (int k = 0; k < 3; ++k)
        {
            // Each element takes six slots: three corners, then three neighbours. A negative
            // neighbour means that the edge lies on the boundary.
            const int g = r.elements[6 * f + 3 + k];
            if (g < 0)
                continue;
            ++shared;
            ASSERT_LT(g, r.elementCount);
            const int* back = &r.elements[6 * g + 3];
            EXPECT_TRUE(std::find(back, back + 3, f) != back + 3) << f << " -> " << g;
        }
    }
    // The 8 triangles have 24 sides. The outer square and the hole take 8 of them, and the other
    // 16 are the shared edges, each seen from both triangles.
    EXPECT_EQ(shared, 2 * 8);
}

TEST(Tessellator, BoundaryContoursOutlineTheRegion)
{
    RunOptions options;
    options.elementType = eTessElementTypeBoundaryContours;
    options.windingRule = eTessWindingRuleNonZero;

    // Two overlapping squares: one outline of 8 vertices, two of them crossings.
    Result r = run({square(0, 0, 2), square(1, 1, 2)}, options);
    ASSERT_EQ(r.ok, 1);
    ASSERT_EQ(r.elementCount, 1);
    EXPECT_EQ(r.elements[0], 0);
    // Elements are pairs of first vertex and vertex count here. The corners (2,2) and (1,1) lie
    // inside the other square and drop out, which leaves 3 + 3 corners and the crossings (2,1) and
    // (1,2).
    EXPECT_EQ(r.elements[1], 8);
    EXPECT_EQ(createdVertices(r), 2);

    // A square with a hole: two outlines, the outer counter-clockwise and the
    // hole clockwise.
    r = run({square(0, 0, 4), square(1, 1, 2, false)}, options);
    ASSERT_EQ(r.ok, 1);
    ASSERT_EQ(r.elementCount, 2);
    double areas[2];
    for (int c = 0; c < 2; ++c)
    {
        const int first = r.elements[2 * c];
        const int count = r.elements[2 * c + 1];
        ASSERT_EQ(count, 4);
        double a = 0;
        // The shoelace sum gives twice the signed area, positive for a counter-clockwise outline,
        // so one number checks both size and direction.
        for (int i = 0; i < count; ++i)
        {
            const int p = first + i;
            const int q = first + (i + 1) % count;
            a += r.vertices[2 * p] * r.vertices[2 * q + 1] - r.vertices[2 * q] * r.vertices[2 * p + 1];
        }
        areas[c] = a / 2;
    }
    // Sorting puts the negative hole first, whichever order the outlines were written in.
    std::sort(areas, areas + 2);
    EXPECT_DOUBLE_EQ(areas[0], -4.0);
    EXPECT_DOUBLE_EQ(areas[1], 16.0);
}

TEST(Tessellator, DelaunayRefinementLeavesNoFlippableEdge)
{
    // Points on an ellipse: a convex polygon whose monotone triangulation is
    // a fan of thin triangles.
    Contour ellipse;
    for (int i = 0; i < 40; ++i)
    {
        // The sine term makes the spacing uneven but changes a step of about 0.157 by at most
        // about 0.035. The angles therefore keep rising and the polygon stays convex.
        const double a = 2 * M_PI * i / 40 + 0.05 * std::sin(7.0 * i);
        ellipse.push_back(static_cast<float>(5 * std::cos(a)));
        ellipse.push_back(static_cast<float>(2 * std::sin(a)));
    }
    const Result plain = run({ellipse});
    RunOptions options;
    options.elementType = eTessElementTypeConnectedPolygons;
    options.delaunay = true;
    const Result refined = run({ellipse}, options);
    ASSERT_EQ(refined.ok, 1);
    // A flip swaps the diagonal of two neighbouring triangles, so refinement may change neither
    // the number of triangles nor the area they cover.
    ASSERT_EQ(refined.elementCount, plain.elementCount);

    auto point = [&](int v, double& x, double& y) {
        x = refined.vertices[2 * v];
        y = refined.vertices[2 * v + 1];
    };
    double area = 0;
    int checkedEdges = 0;
    for (int f = 0; f < refined.elementCount; ++f)
    {
        const int* tri = &refined.elements[6 * f];
        double ax, ay, bx, by, cx, cy;
        point(tri[0], ax, ay);
        point(tri[1], bx, by);
        point(tri[2], cx, cy);
        area += ((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) / 2;
        for (int k = 0; k < 3; ++k)
        {
            const int g = tri[3 + k];
            if (g < 0)
                continue;
            // The corner of g that is not on the shared edge must not lie
            // inside the circle through f's corners.
            const int* other = &refined.elements[6 * g];
            for (int m = 0; m < 3; ++m)
            {
                // Skips the two corners on the shared edge, which leaves the one corner of g
                // opposite it.
                if (other[m] == tri[0] || other[m] == tri[1] || other[m] == tri[2])
                    continue;
                double px, py;
                point(other[m], px, py);
                const double adx = ax - px, ady = ay - py, bdx = bx - px, bdy = by - py, cdx = cx - px, cdy = cy - py;
                // In-circle determinant, with the tested point moved to the origin. For
                // counter-clockwise corners it is positive when the point is inside: (1,0), (0,1),
                // (-1,0) around the origin give 1 + 0 + 1 = 2. The small tolerance lets points on
                // the circle pass despite rounding.
                const double det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
                                   (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                                   (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
                EXPECT_LE(det, 1e-3) << "triangle " << f << " edge " << k;
                ++checkedEdges;
            }
        }
    }
    // Without this, a result that named no neighbours would pass, as the loop would have checked
    // nothing.
    EXPECT_GT(checkedEdges, 0);
    EXPECT_NEAR(area, totalArea(plain), 1e-3);
}

TEST(Tessellator, NullContourDataIsRejected)
{
    Tessellator* tess = Tessellator::create(nullptr);
    // addContour reports nothing here; the rejected data shows only when tessellate returns 0.
    tess->addContour(2, nullptr, 8, 4);
    EXPECT_EQ(tess->tessellate(eTessWindingRulePositive, eTessElementTypePolygons, 3, 2, nullptr), 0);
    Tessellator::destroy(tess);
}

// --- memory ---------------------------------------------------------------------

namespace
{
// A square with two holes, and a star whose many crossings outgrow the
// initial room of the event queue.
std::vector<Contour> crossingInput()
{
    // The star has radius 2 and the nearest corner of either hole is 1.5 * sqrt(2), about 2.12,
    // from the centre, so the star crosses only itself.
    return {square(-3, -3, 6), square(-2.5f, -2.5f, 1, false), square(1.5f, 1.5f, 1, false), star(23, 9, 2.0f)};
}
} // namespace

TEST(Tessellator, FailedAllocationsAreReportedAndLeakNothing)
{
    const std::vector<Contour> input = crossingInput();
    for (int elementType : {eTessElementTypePolygons, eTessElementTypeBoundaryContours})
    {
        RunOptions options;
        options.elementType = elementType;
        options.windingRule = eTessWindingRuleNonZero;
        options.polySize = 5; // merging runs too
        options.delaunay = true;

        CountingAllocator counting;
        const TessAllocator record = counting.record();
        const Result reference = run(input, options, &record);
        ASSERT_EQ(reference.ok, 1);
        ASSERT_GT(counting.reallocations, 0) << "the input must make the event queue grow";
        // The reference run tells how many requests the input needs, which sets the range of k
        // below. The last k lies one past that number, so the sweep also covers a run in which no
        // request fails.
        const int calls = counting.allocations + counting.reallocations;

        for (int k = 1; k <= calls + 1; ++k)
        {
            CountingAllocator failing;
            failing.failEvery = k;
            const TessAllocator failingRecord = failing.record();
            const Result r = run(input, options, &failingRecord);
            EXPECT_EQ(failing.live, 0) << "k = " << k;
            // A run that met a failure must report it, even if it could have gone on; a run that
            // met none must match the reference. The leak check above applies to both.
            if (failing.failures > 0)
            {
                EXPECT_EQ(r.ok, 0) << "k = " << k;
            }
            else
            {
                EXPECT_EQ(r.elementCount, reference.elementCount) << "k = " << k;
            }
        }
    }
}

TEST(Tessellator, QueueGrowsOnlyForCrossings)
{
    // 10,000 vertices without crossings: no reallocation at all.
    Contour ring;
    for (int i = 0; i < 9000; ++i)
    {
        const double a = 2 * M_PI * i / 9000;
        // The radius stays between 9.5 and 10.5 and the hole's is 3, so the outlines never meet.
        const double r = 10 + 0.5 * std::sin(37.0 * a);
        ring.push_back(static_cast<float>(r * std::cos(a)));
        ring.push_back(static_cast<float>(r * std::sin(a)));
    }
    Contour hole;
    for (int i = 0; i < 1000; ++i)
    {
        // The negative angle winds the hole clockwise, against the ring, so that its inside has
        // winding 0 and stays empty.
        const double a = -2 * M_PI * i / 1000;
        hole.push_back(static_cast<float>(3 * std::cos(a)));
        hole.push_back(static_cast<float>(3 * std::sin(a)));
    }
    CountingAllocator counting;
    TessAllocator record = counting.record();
    Result r = run({ring, hole}, RunOptions(), &record);
    ASSERT_EQ(r.ok, 1);
    // 10,000 vertices and one hole give 10,000 + 2 - 2 triangles.
    EXPECT_EQ(r.elementCount, 10000);
    EXPECT_EQ(counting.reallocations, 0);

    // Without reallocate, more pending crossings than the reserved room (the
    // minimum of 8 here) fail the run cleanly; with it, the same input succeeds.
    const Contour manyCrossings = star(61, 30);
    // In star(61, 30) every two edges without a common corner cross, which makes 61 * 29 = 1769
    // crossings.
    CountingAllocator fixed;
    record = fixed.record(false, 0);
    r = run({manyCrossings}, RunOptions(), &record);
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(fixed.live, 0);
    CountingAllocator growing;
    record = growing.record(true, 0);
    EXPECT_EQ(run({manyCrossings}, RunOptions(), &record).ok, 1);
    EXPECT_GT(growing.reallocations, 0);
}

TEST(Tessellator, CreateFailsCleanly)
{
    for (int k = 1; k <= 2; ++k)
    {
        CountingAllocator failing;
        failing.failEvery = k;
        const TessAllocator record = failing.record();
        Tessellator* tess = Tessellator::create(&record);
        EXPECT_EQ(tess, nullptr);
        // destroy must accept the null pointer that a failed create returns.
        Tessellator::destroy(tess);
        EXPECT_EQ(failing.live, 0);
    }
    // Value-initialised, so every function pointer in the record is null, and create must refuse
    // it rather than call one.
    TessAllocator incomplete{};
    EXPECT_EQ(Tessellator::create(&incomplete), nullptr);
}

TEST(Tessellator, DelaunayRefinementKeepsDegenerateTrianglesIntact)
{
    // Overlapping contours on a coarse grid: the triangulation holds
    // triangles without area, whose zero in-circle determinant asks for a
    // flip that would tangle the mesh.
    const std::vector<Contour> input = {
        {2, 0, 0, 1, 2, 2},
        {0, 0, 1, 2, 0, 1, 2, 1, 0, 0, 2, 2, 2, 1, 1, 1, 0, 2, 0, 1},
        {0, 1, 0, 1, 1, 1, 0, 2, 0, 0, 0, 0, 1, 0, 1, 0, 2, 1, 1, 2, 0, 1},
        {1, 1, 0, 2, 2, 1, 1, 2, 1, 0, 2, 2, 2, 2},
    };
    RunOptions options;
    options.windingRule = eTessWindingRuleNonZero;
    // The unrefined run is the baseline: both runs use the same input and rule and differ only in
    // the delaunay flag.
    const Result plain = run(input, options);
    options.delaunay = true;
    const Result refined = run(input, options);
    ASSERT_EQ(plain.ok, 1);
    ASSERT_EQ(refined.ok, 1);
    EXPECT_EQ(refined.elementCount, plain.elementCount);
    EXPECT_NEAR(totalArea(refined), totalArea(plain), 1e-5);
    // The total area alone could hide a tangled mesh, as an inverted triangle may be offset by one
    // that is too large. Each triangle is therefore tested for its sign, with a little room for
    // those of zero area.
    for (int i = 0; i < refined.elementCount; ++i)
        EXPECT_GE(triangleArea2(refined, i), -1e-6) << "triangle " << i;

    // Merged into polygons, the refined mesh must still be consistent.
    options.polySize = 6;
    options.elementType = eTessElementTypeConnectedPolygons;
    EXPECT_EQ(run(input, options).ok, 1);
}
