// Point in a polygon with holes, against Boost.Geometry's within as the
// outside reader, on seeded random polygons and points kept off the borders.

#include "Math/Polygon.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace polygoncontainstest
{
namespace bg = boost::geometry;
using BoostPoint = bg::model::d2::point_xy<double>;
using BoostPolygon = bg::model::polygon<BoostPoint, false, false>;

// A star-shaped ring around the centre: n points at random radii between
// rMin and rMax, counter-clockwise.
math::Ring2<float> starRing(std::mt19937& random, float cx, float cy, float rMin, float rMax, int n)
{
    std::uniform_real_distribution<float> radius(rMin, rMax);
    math::Ring2<float> ring;
    for (int i = 0; i < n; ++i)
    {
        const float angle = 6.2831853f * float(i) / float(n);
        const float r = radius(random);
        ring.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
    return ring;
}

BoostPolygon toBoost(const math::Polygon2& polygon)
{
    BoostPolygon out;
    for (const auto& p : polygon.outer)
        out.outer().emplace_back(p.x, p.y);
    for (const auto& hole : polygon.inners)
    {
        out.inners().emplace_back();
        // Holes run clockwise in a counter-clockwise polygon.
        for (auto it = hole.rbegin(); it != hole.rend(); ++it)
            out.inners().back().emplace_back(it->x, it->y);
    }
    return out;
}
// Within a millimetre of any ring, closing edge included.
bool nearBorder(const BoostPoint& q, const BoostPolygon& polygon)
{
    const auto near = [&q](const auto& ring) {
        bg::model::linestring<BoostPoint> line(ring.begin(), ring.end());
        line.push_back(ring.front());
        return bg::distance(q, line) < 1e-3;
    };
    if (near(polygon.outer()))
        return true;
    for (const auto& hole : polygon.inners())
        if (near(hole))
            return true;
    return false;
}
} // namespace polygoncontainstest

TEST(PolygonContainsPoint, AgreesWithBoostAwayFromBorders)
{
    using namespace polygoncontainstest;
    std::mt19937 random(20261213);
    std::uniform_real_distribution<float> coordinate(-12.0f, 12.0f);
    int checked = 0;
    int inside = 0;
    for (int polygonIndex = 0; polygonIndex < 20; ++polygonIndex)
    {
        math::Polygon2 polygon;
        polygon.outer = starRing(random, 0.0f, 0.0f, 6.0f, 10.0f, 24);
        // Two holes well inside the outer ring and apart from each other.
        polygon.inners.push_back(starRing(random, -2.5f, 0.0f, 0.8f, 2.0f, 9));
        polygon.inners.push_back(starRing(random, 2.5f, 0.0f, 0.8f, 2.0f, 7));
        const BoostPolygon reference = toBoost(polygon);
        for (int i = 0; i < 500; ++i)
        {
            const math::Vector2<float> p(coordinate(random), coordinate(random));
            const BoostPoint q(p.x, p.y);
            if (nearBorder(q, reference))
                continue;
            const bool expected = bg::within(q, reference);
            ASSERT_EQ(polygon.containsPoint(p), expected) << "polygon " << polygonIndex << " point " << p.x << ' ' << p.y;
            ++checked;
            inside += expected ? 1 : 0;
        }
    }
    EXPECT_GT(checked, 9900);
    EXPECT_GT(inside, 1000);
    EXPECT_LT(inside, checked - 1000);
}

// Degenerate rings: a hole of fewer than two points is skipped, an outer ring
// of fewer than two points contains nothing.
TEST(PolygonContainsPoint, DegenerateRings)
{
    const math::Ring2<float> square{{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}};
    const math::Ring2<float> hole{{1.0f, 1.0f}, {1.0f, 3.0f}, {3.0f, 3.0f}, {3.0f, 1.0f}};
    const math::Vector2<float> centre(2.0f, 2.0f);
    struct Case
    {
        const char* name;
        math::Polygon2 polygon;
        bool contains;
    };
    const std::vector<Case> cases = {
        {"square", {square, {}}, true},
        {"square with a hole", {square, {hole}}, false},
        {"one-point hole", {square, {math::Ring2<float>{{2.0f, 2.0f}}}}, true},
        {"empty hole", {square, {math::Ring2<float>{}}}, true},
        {"one-point outer ring", {math::Ring2<float>{{2.0f, 2.0f}}, {}}, false},
        {"empty outer ring", {math::Ring2<float>{}, {}}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.polygon.containsPoint(centre), c.contains);
    }
}
