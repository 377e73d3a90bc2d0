/*
 * Compares the outline that core::Boolean3D derives from loose triangles with an area measured by
 * an independent polygon library. Each run makes a random star, triangulates it, lifts the
 * triangle corners to one height and builds a floor volume from them. The same triangles feed the
 * area measurement, so both sides describe one region.
 */
#include "ClipperUnionArea.h"

#include "Core/Entities/Boolean3D.h"
#include "Math/PolygonBooleans.h"
#include "Math/Triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

// A simple polygon: a star around the origin, its corners at sorted angles
// with random radii.
math::Polygon2 randomStar(std::mt19937& rng)
{
    std::uniform_int_distribution<int> count(3, 40);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    std::uniform_real_distribution<float> radius(0.5f, 10.0f);
    std::vector<float> angles(size_t(count(rng)));
    for (float& a : angles)
        a = angle(rng);
    std::sort(angles.begin(), angles.end());
    // std::unique removes adjacent repeats only, so it relies on the sort above; fewer than three
    // angles may remain.
    angles.erase(std::unique(angles.begin(), angles.end()), angles.end());
    math::Polygon2 polygon;
    for (float a : angles)
    {
        const float r = radius(rng);
        polygon.outer.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return polygon;
}

double unionArea(const std::vector<math::Triangle2>& triangles)
{
    std::vector<std::vector<V2>> outlines;
    for (const math::Triangle2& t : triangles)
        outlines.emplace_back(std::begin(t.corners), std::end(t.corners));
    return cliptest::clipperUnionArea(outlines);
}

// The outline of a triangulated floor covers what the triangles cover, as
// an independent polygon library measures it.
TEST(Boolean3D, OutlineAreaMatchesTheUnionOfItsTriangles)
{
    std::mt19937 rng(20261212);
    int checked = 0;
    for (int run = 0; run < 1000; ++run)
    {
        const math::Polygon2 star = randomStar(rng);
        // When all angles fall within less than half a turn, the star does not surround the origin
        // and its area can come out negative; such stars are skipped.
        if (star.outer.size() < 3 || math::signedArea(star.outer) <= 1e-3f)
            continue;
        std::vector<math::Triangle2> triangles;
        if (math::triangulatePolygon(star, triangles) == math::eTriangulationStatusFailed || triangles.empty())
            continue;
        std::vector<V3> points;
        for (const math::Triangle2& t : triangles)
        {
            for (const V2& p : t.corners)
                points.emplace_back(p.x, p.y, 0.25f);
        }
        const core::Boolean3D volume("b_floor", core::Boolean3D::Floor, points);
        double outline = 0.0;
        for (const math::Polygon2& polygon : volume.multiPolygon2D)
        {
            outline += math::signedAreaInDouble(polygon.outer);
            // Holes are added, so the sum holds only if they wind clockwise and contribute
            // negative area.
            for (const math::Ring2<float>& hole : polygon.inners)
                outline += math::signedAreaInDouble(hole);
        }
        const double expected = unionArea(triangles);
        EXPECT_NEAR(outline, expected, 1e-4 * expected) << "run " << run;
        ++checked;
    }
    // Skipped runs must not hollow out the test: at least 901 of the 1000 have to reach the
    // comparison.
    EXPECT_GT(checked, 900);
}
} // namespace
