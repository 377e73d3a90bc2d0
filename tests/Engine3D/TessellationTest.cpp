/*
 * Checks a polygon tessellator that appends triangles, three points each, to an output list. Fixed
 * outlines test point counts, areas and appending, and further tests cover a self-crossing outline
 * and one with infinite coordinates. The random test builds a flat outline, places it on a plane
 * in space and compares the area of the triangles with the shoelace formula and with a second
 * triangulator working in 2D.
 */
#include "Engine3D/PolygonTessellation.h"
#include "LogCapture.h"
#include "Math/Triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using engine3D::tessellatePolygon;
using engine3D::tessellatePolygons;
using V3 = math::Vector3<float>;

namespace
{
// Sums unsigned triangle areas, so overlapping triangles count twice and push the total above the
// outline's area. The corners are widened to double before subtracting, to keep rounding below the
// tolerances used here.
double area(const std::vector<V3>& triangles)
{
    double sum = 0;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    {
        const math::Vector3<double> a(triangles[i].x, triangles[i].y, triangles[i].z);
        const math::Vector3<double> b(triangles[i + 1].x, triangles[i + 1].y, triangles[i + 1].z);
        const math::Vector3<double> c(triangles[i + 2].x, triangles[i + 2].y, triangles[i + 2].z);
        sum += 0.5 * (b - a).cross(c - a).length();
    }
    return sum;
}
} // namespace

TEST(Tessellation, Outlines)
{
    // A simple outline of n points gives n - 2 triangles: the L has 6 points, so 4 triangles or 12
    // output points, and an area of 2 + 1 = 3. Fewer than three points add nothing.
    const struct
    {
        const char* name;
        std::vector<V3> outline;
        size_t points;
        double area;
    } cases[] = {
        {"convex quad", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, 6, 2.0},
        {"triangle", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, 3, 0.5},
        {"two points", {{0, 0, 0}, {1, 0, 0}}, 0, 0.0},
        {"no point", {}, 0, 0.0},
        {"concave L in a wall", {{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}, {1, 0, 2}, {0, 0, 2}}, 12, 3.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The point already in the list must survive, which shows that the call appends and does
        // not clear.
        std::vector<V3> output = {{9, 9, 9}};
        tessellatePolygon(c.outline, output);
        ASSERT_EQ(output.size(), 1 + c.points);
        EXPECT_EQ(output[0], V3(9, 9, 9));
        EXPECT_NEAR(area({output.begin() + 1, output.end()}), c.area, 1e-6);
    }

    std::vector<V3> output;
    tessellatePolygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, output);
    tessellatePolygon({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, output);
    ASSERT_EQ(output.size(), 6u);
    EXPECT_LT(output[2].z, 1.0f);
    EXPECT_GT(output[3].z, 4.0f);
    tessellatePolygons({}, output);
    EXPECT_EQ(output.size(), 6u);
    tessellatePolygons({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, output);
    EXPECT_EQ(output.size(), 6u + 3 + 6);
}

// The edges (0,0)-(2,2) and (2,0)-(0,2) cross at (1,1), which is not in the input, so the
// tessellator has to create that point. Each lobe has area 1, so covering both would give 2.
TEST(Tessellation, BowTieGetsItsCrossingPoint)
{
    std::vector<V3> output;
    tessellatePolygon({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}, output);
    ASSERT_FALSE(output.empty());
    EXPECT_TRUE(std::any_of(output.begin(), output.end(),
                            [](const V3& p) { return p.distance(V3(1, 1, 0)) < 1e-6f; }));
    // One lobe, wound once, is covered; the other is not.
    EXPECT_NEAR(area(output), 1.0, 1e-6);
    // The sum minus 3 is three times the centroid's distance from the line x = 1: 1 + 2 + 2 - 3 =
    // 2 for the right lobe, -2 for the left. A positive product means the same side as the first
    // triangle.
    const float side = output[0].x + output[1].x + output[2].x - 3.0f;
    for (size_t i = 0; i < output.size(); i += 3)
        EXPECT_GT((output[i].x + output[i + 1].x + output[i + 2].x - 3.0f) * side, 0.0f);
}

TEST(Tessellation, RejectedOutlineIsReported)
{
    testing_support::LogCapture capture;
    std::vector<V3> output;
    const float huge = std::numeric_limits<float>::infinity();
    tessellatePolygon({{0, 0, 0}, {huge, 0, 0}, {0, 1, 0}, {-huge, 2, 0}}, output);
    EXPECT_EQ(capture.count(eLogLevelWarning, "not tessellated"), 1);
    // The warning must be the only problem logged.
    EXPECT_EQ(capture.problems(), 1);
}

TEST(Tessellation, RandomOutlinesAgreeWithThePolygonTessellator)
{
    std::mt19937 random(122);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int run = 0; run < 2000; ++run)
    {
        // A star-shaped outline: simple, counter-clockwise in its plane.
        const int count = 5 + int(random() % 36);
        // One point per sector around the origin, so that every ray from the
        // origin meets the outline once.
        std::vector<float> angles(static_cast<size_t>(count));
        // Each angle lies 0 to 0.8 of the way into its sector, so the angles keep rising. Even
        // with 5 points neighbours are at most 1.8 x 72 = 129.6 degrees apart, which keeps the
        // origin inside.
        for (size_t i = 0; i < angles.size(); ++i)
            angles[i] = float(2 * M_PI) * (float(i) + 0.4f * (unit(random) + 1.0f)) / float(count);
        math::Polygon2 flat;
        for (const float a : angles)
        {
            const float r = 1.0f + 0.9f * unit(random);
            flat.outer.emplace_back(r * std::cos(a), r * std::sin(a));
        }
        double flatArea = 0;
        for (size_t i = 0; i < flat.outer.size(); ++i)
        {
            const auto& p = flat.outer[i];
            const auto& q = flat.outer[(i + 1) % flat.outer.size()];
            // The shoelace sum, positive for a counter-clockwise outline.
            flatArea += 0.5 * (double(p.x) * q.y - double(q.x) * p.y);
        }
        // The tolerances below scale with the area, so a very small outline would leave no room
        // for float rounding.
        if (flatArea < 0.05)
            continue;

        // Placed on a random plane.
        V3 n(unit(random), unit(random), unit(random));
        n.normalize(1e-3f);
        V3 u, v;
        // The area comparison relies on u and v being perpendicular unit vectors, since only then
        // does the placing keep areas.
        V3::makeBasis(u, v, n);
        const V3 origin(3 * unit(random), 3 * unit(random), 3 * unit(random));
        std::vector<V3> outline;
        for (const auto& p : flat.outer)
            outline.push_back(origin + u * p.x + v * p.y);

        std::vector<V3> triangles;
        tessellatePolygon(outline, triangles);
        ASSERT_NEAR(area(triangles), flatArea, 1e-5 * flatArea) << "run " << run;
        for (const V3& p : triangles)
            ASSERT_LT(std::abs(n.dot(p - origin)), 1e-5f) << "run " << run;

        std::vector<math::Triangle2> reference;
        ASSERT_NE(math::triangulatePolygon(flat, reference), math::eTriangulationStatusFailed);
        double referenceArea = 0;
        for (const math::Triangle2& t : reference)
        {
            const auto& a = t.corners[0];
            const auto& b = t.corners[1];
            const auto& c = t.corners[2];
            // The absolute value makes the reference independent of the winding of its triangles.
            referenceArea += 0.5 * std::abs(double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y));
        }
        ASSERT_NEAR(area(triangles), referenceArea, 1e-5 * flatArea) << "run " << run;
    }
}
