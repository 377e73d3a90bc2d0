#include "Math/Triangulation.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace triangulation_test
{
using namespace math;
// A neighbour in a batch may bring the triangle fixtures' Triangle2 into the
// global namespace, where math's would be ambiguous with it.
using math::Triangle2;

namespace
{
using V = Vector2<float>;

Ring2<float> square(float x0, float y0, float size, bool ccw = true)
{
    Ring2<float> r = {V(x0, y0), V(x0 + size, y0), V(x0 + size, y0 + size), V(x0, y0 + size)};
    return ccw ? r : r.reversed();
}

// A regular n-gon, counter-clockwise.
Ring2<float> circle(int n, float radius, float cx = 0.0f, float cy = 0.0f)
{
    Ring2<float> r;
    for (int i = 0; i < n; ++i)
    {
        const double a = 2.0 * M_PI * i / n;
        r.emplace_back(cx + static_cast<float>(radius * std::cos(a)), cy + static_cast<float>(radius * std::sin(a)));
    }
    return r;
}

// Thin bow-ties stacked along y, each crossing itself at x = 50: every
// crossing is found as soon as the sweep starts, so all of them wait in the
// tessellator's queue at once.
Polygon2 bowTies(int count)
{
    Polygon2 p;
    for (int j = 0; j < count; ++j)
    {
        const float y = static_cast<float>(j);
        const Ring2<float> r = {V(0, y), V(100, y + 0.5f), V(100, y), V(0, y + 0.5f)};
        if (j == 0)
            p.outer = r;
        else
            p.inners.push_back(r);
    }
    return p;
}

double totalArea(const std::vector<Triangle2>& triangles)
{
    double sum = 0.0;
    for (const Triangle2& t : triangles)
        sum += std::abs(static_cast<double>(t.doubleSignedArea())) / 2.0;
    return sum;
}

bool covers(const Triangle2& t, const V& p)
{
    const float d0 = (t[1] - t[0]).cross(p - t[0]);
    const float d1 = (t[2] - t[1]).cross(p - t[1]);
    const float d2 = (t[0] - t[2]).cross(p - t[2]);
    return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
}

Polygon2 polygon(const Ring2<float>& outer, const std::vector<Ring2<float>>& holes = {})
{
    Polygon2 p;
    p.outer = outer;
    p.inners = holes;
    return p;
}
} // namespace

TEST(Triangulation, PolygonsGiveTrianglesCoveringTheirArea)
{
    struct Case
    {
        const char* name;
        Polygon2 polygon;
        size_t triangles;
        double area;
        V outside; // covered by no triangle
    };
    const Case cases[] = {
        {"counter-clockwise square", polygon(square(0, 0, 1)), 2, 1.0, V(2, 2)},
        {"clockwise square", polygon(square(0, 0, 1, false)), 2, 1.0, V(2, 2)},
        {"square with a hole", polygon(square(0, 0, 4), {square(1, 1, 2, false)}), 8, 12.0, V(2, 2)},
        {"empty hole", polygon(square(0, 0, 1), {Ring2<float>()}), 2, 1.0, V(2, 2)},
        {"outer ring of two points", polygon({V(0, 0), V(1, 0)}), 0, 0.0, V(0.5f, 0)},
        {"empty polygon", polygon({}, {Ring2<float>(), Ring2<float>()}), 0, 0.0, V(0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (auto* triangulate : {&triangulatePolygon, &triangulatePolygonShared})
        {
            testing_support::LogCapture log;
            std::vector<Triangle2> out = {Triangle2(V(9, 9), V(10, 9), V(9, 10))};
            EXPECT_EQ(eTriangulationStatusOk, triangulate(c.polygon, out));
            ASSERT_EQ(c.triangles + 1, out.size()) << "appends after what the list held";
            out.erase(out.begin());
            EXPECT_NEAR(c.area, totalArea(out), 1e-5);
            for (const Triangle2& t : out)
            {
                EXPECT_GT(std::abs(t.doubleSignedArea()), 0.0f);
                EXPECT_FALSE(covers(t, c.outside));
            }
            EXPECT_EQ(0, log.problems());
        }
    }
}

TEST(Triangulation, PolygonListKeepsOrderAndSkipsEmptyPolygons)
{
    const std::vector<Polygon2> polygons = {polygon(square(0, 0, 1)), Polygon2(), polygon(square(5, 0, 1))};
    std::vector<Triangle2> out;
    EXPECT_EQ(eTriangulationStatusOk, triangulatePolygons(polygons, out));
    ASSERT_EQ(4u, out.size());
    for (int i = 0; i < 2; ++i)
        EXPECT_LT(out[i][0].x, 2.0f);
    for (int i = 2; i < 4; ++i)
        EXPECT_GT(out[i][0].x, 4.0f);

    out.clear();
    EXPECT_EQ(eTriangulationStatusOk, triangulatePolygons({Polygon2(), Polygon2()}, out));
    EXPECT_TRUE(out.empty());
}

// Each call used to reserve the list to exactly its new size, so a list that
// many calls append to was copied whole on every call: the time grew with the
// square of its length. Its storage now moves only as often as a doubling
// vector's does.
TEST(Triangulation, ListFilledByManyCallsGrowsGeometrically)
{
    const Polygon2 small = polygon(square(0, 0, 1));
    const std::vector<Polygon2> pair = {small, polygon(square(3, 0, 1))};
    struct Case
    {
        const char* name;
        std::function<void(std::vector<Triangle2>&)> append;
    };
    const Case cases[] = {
        {"triangulatePolygon", [&](std::vector<Triangle2>& out) { triangulatePolygon(small, out); }},
        {"triangulatePolygons", [&](std::vector<Triangle2>& out) { triangulatePolygons(pair, out); }},
    };
    for (const Case& c : cases)
    {
        std::vector<Triangle2> out;
        size_t moves = 0;
        const Triangle2* storage = nullptr;
        for (int call = 0; call < 2000; ++call)
        {
            c.append(out);
            if (out.data() != storage)
            {
                ++moves;
                storage = out.data();
            }
        }
        EXPECT_GE(out.size(), 4000u) << c.name;
        EXPECT_LE(moves, 16u) << c.name;
    }
}

// A polygon beyond the pool's memory or crossing-vertex room used to give no
// triangle, reported only on standard output; later it was triangulated on the
// heap after a wasted attempt in the pool that logged two ERROR lines. Large
// floors and terrains are normal input: whether a polygon fits is decided
// before the run, and a large one goes straight to the heap with a DEBUG line.
// More crossings than the pool has room for is only found during the run; it
// is triangulated on the heap with a WARNING. Neither is an ERROR, and the
// polygons around them are unaffected.
TEST(Triangulation, PolygonTooLargeForThePoolIsTriangulatedOnTheHeap)
{
    struct Case
    {
        const char* name;
        Polygon2 polygon;
        int32_t level;
        const char* reason;
        size_t triangles;
    };
    const Case cases[] = {
        {"10,000 points", polygon(circle(10000, 100.0f)), eLogLevelDebug, "does not fit the tessellation pool", 9998},
        {"many crossings", bowTies(300), eLogLevelWarning, "vertices made at crossings", 300},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Alone, for the reference: how the heap triangulates it.
        std::vector<Triangle2> alone;
        {
            testing_support::LogCapture log;
            EXPECT_EQ(eTriangulationStatusHeapFallback, triangulatePolygon(c.polygon, alone));
            EXPECT_EQ(1, log.count(c.level, c.reason));
            EXPECT_EQ(c.level >= eLogLevelWarning ? 1 : 0, log.problems());
        }
        ASSERT_EQ(c.triangles, alone.size());

        testing_support::LogCapture log;
        std::vector<Triangle2> out;
        const std::vector<Polygon2> polygons = {polygon(square(-500, 0, 1)), c.polygon,
                                                polygon(square(500, 0, 1))};
        EXPECT_EQ(eTriangulationStatusHeapFallback, triangulatePolygons(polygons, out));
        ASSERT_EQ(alone.size() + 4, out.size());
        EXPECT_NEAR(1.0, totalArea({out[0], out[1]}), 1e-6);
        EXPECT_NEAR(1.0, totalArea({out[out.size() - 2], out.back()}), 1e-6);
        EXPECT_EQ(1, log.count(c.level, c.reason));
        EXPECT_EQ(c.level >= eLogLevelWarning ? 1 : 0, log.problems());
    }
}

// The pool is kept for the common case: small and medium polygons fit it
// whole, crossings included, and give no line at all.
TEST(Triangulation, PolygonsUpToAThousandPointsRunInThePool)
{
    EXPECT_TRUE(fitsTessellatorPool(3));
    EXPECT_TRUE(fitsTessellatorPool(1000));
    EXPECT_FALSE(fitsTessellatorPool(10000));
    for (int n : {4, 100, 1000})
    {
        SCOPED_TRACE(n);
        testing_support::LogCapture log;
        std::vector<Triangle2> out;
        EXPECT_EQ(eTriangulationStatusOk, triangulatePolygon(polygon(circle(n, 10.0f)), out));
        EXPECT_EQ(static_cast<size_t>(n - 2), out.size());
        EXPECT_TRUE(log.entries.empty());
    }
    testing_support::LogCapture log;
    std::vector<Triangle2> out;
    EXPECT_EQ(eTriangulationStatusOk, triangulatePolygon(bowTies(200), out));
    EXPECT_EQ(200u, out.size());
    EXPECT_TRUE(log.entries.empty());
}

// Coordinates the tessellator cannot order used to crash it (infinity) or give
// no triangle with status Ok (NaN, values whose products overflow). Such a
// polygon now fails with one ERROR line and leaves the list as it was.
TEST(Triangulation, PolygonWithUnusableCoordinatesFails)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        Polygon2 polygon;
    };
    const Case cases[] = {
        {"NaN", polygon({V(0, 0), V(1, 0), V(nan, 1)})},
        {"infinity", polygon({V(0, 0), V(inf, 0), V(0, 1)})},
        {"huge", polygon({V(-1e30f, -1e30f), V(1e30f, -1e30f), V(1e30f, 1e30f), V(0, 1e30f)})},
        {"in a hole", polygon(square(0, 0, 4), {{V(1, 1), V(1, -inf), V(2, 2)}})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testing_support::LogCapture log;
        std::vector<Triangle2> out = {Triangle2(V(9, 9), V(10, 9), V(9, 10))};
        EXPECT_EQ(eTriangulationStatusFailed, triangulatePolygon(c.polygon, out));
        EXPECT_EQ(1u, out.size());
        EXPECT_EQ(1, log.count(eLogLevelError, "not finite or beyond"));
        EXPECT_EQ(1, log.problems());
    }
    // The largest accepted magnitude still triangulates.
    std::vector<Triangle2> out;
    EXPECT_EQ(eTriangulationStatusOk, triangulatePolygon(polygon(square(-1e18f, -1e18f, 1e18f)), out));
    EXPECT_EQ(2u, out.size());
}

TEST(Triangulation, ConcurrentCallsShareThePoolOneAtATime)
{
    const Polygon2 shape = polygon(circle(500, 10.0f), {circle(100, 2.0f, 5.0f, 0.0f).reversed()});
    std::vector<Triangle2> reference;
    ASSERT_EQ(eTriangulationStatusOk, triangulatePolygon(shape, reference));

    int mismatches[4] = {0, 0, 0, 0};
    std::vector<std::thread> threads;
    for (int& count : mismatches)
    {
        threads.emplace_back([&shape, &reference, &count] {
            for (int i = 0; i < 10; ++i)
            {
                std::vector<Triangle2> out;
                triangulatePolygon(shape, out);
                count += out != reference ? 1 : 0;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int count : mismatches)
        EXPECT_EQ(0, count);
}

TEST(Triangulation, SplitAtPolygonVertices)
{
    struct Case
    {
        const char* name;
        std::vector<Triangle2> triangles;
        Ring2<float> points;
        std::vector<Triangle2> expected;
    };
    const Triangle2 ccw(V(0, 0), V(2, 0), V(0, 2));
    const Triangle2 cw(V(0, 0), V(0, 2), V(2, 0));
    const Case cases[] = {
        {"point inside the first edge",
         {ccw},
         {V(0, 0), V(1, 0), V(2, 0), V(0, 2)},
         {Triangle2(V(0, 0), V(1, 0), V(0, 2)), Triangle2(V(1, 0), V(2, 0), V(0, 2))}},
        {"point inside the second edge",
         {ccw},
         {V(1, 1)},
         {Triangle2(V(0, 0), V(2, 0), V(1, 1)), Triangle2(V(0, 0), V(1, 1), V(0, 2))}},
        {"point inside the third edge",
         {ccw},
         {V(0, 1)},
         {Triangle2(V(0, 0), V(2, 0), V(0, 1)), Triangle2(V(2, 0), V(0, 2), V(0, 1))}},
        {"clockwise triangle",
         {cw},
         {V(1, 0)},
         {Triangle2(V(0, 0), V(0, 2), V(1, 0)), Triangle2(V(0, 2), V(2, 0), V(1, 0))}},
        {"appended parts are split in turn",
         {ccw},
         {V(1, 0), V(1.5f, 0)},
         {Triangle2(V(0, 0), V(1, 0), V(0, 2)), Triangle2(V(1, 0), V(1.5f, 0), V(0, 2)),
          Triangle2(V(1.5f, 0), V(2, 0), V(0, 2))}},
        {"within 1e-5 of a corner", {ccw}, {V(1.999995f, 0)}, {ccw}},
        {"off the edges", {ccw}, {V(0.5f, 0.5f), V(3, 0), V(1, -0.5f)}, {ccw}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Triangle2> triangles = c.triangles;
        splitTrianglesAtPolygonVertices(triangles, polygon(c.points));
        EXPECT_EQ(c.expected, triangles);
        for (const Triangle2& t : triangles)
            EXPECT_EQ(std::signbit(c.triangles[0].doubleSignedArea()), std::signbit(t.doubleSignedArea()));
    }

    // Holes are split at too.
    std::vector<Triangle2> triangles = {ccw};
    splitTrianglesAtPolygonVertices(triangles, polygon(square(5, 5, 1), {{V(1, 0)}}));
    EXPECT_EQ(2u, triangles.size());
}
} // namespace triangulation_test
