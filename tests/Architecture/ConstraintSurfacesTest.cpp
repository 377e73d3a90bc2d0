/*
 * Covers the surfaces that objects are placed on: which points they contain, their bounding box,
 * equality, log output and lookup by name. Most tests build surfaces by hand from outer rings and
 * holes, while the ground surface comes from the environment. Containment is tried on horizontal
 * and upright planes, since a test in plain x and y would fail on walls.
 */
#include "LogCapture.h"
#include "TestElement.h"

#include "Architecture/Architecture.h"
#include "Architecture/ConstraintSurface.h"
#include "Architecture/Environment.h"
#include "Architecture/Storey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using arch::ConstraintSurface;
using math::Vector3;
using testing_support::LogCapture;

namespace
{
// A square of side 4 with a square hole of side 2 in its middle, on the plane
// through `origin` spanned by u and v (normal u x v).
ConstraintSurface squareWithHole(const Vector3<float>& origin, const Vector3<float>& u, const Vector3<float>& v)
{
    auto at = [&](float a, float b) { return origin + u * a + v * b; };
    ConstraintSurface surface;
    surface.id = "floor";
    // The distance is chosen so that normal · p + d is 0 on the plane. For the wall facing -y
    // through (0, 3, 0) the normal is (0, -1, 0) and d is 3, which gives -3 + 3 = 0.
    surface.plane = math::Plane(u.cross(v), -(u.cross(v)).dot(origin));
    math::Polygon3 polygon;
    polygon.outer = {at(0, 0), at(4, 0), at(4, 4), at(0, 4)};
    // The hole runs the opposite way round to the outer ring, as seen along the normal.
    polygon.inners.push_back({at(1, 1), at(1, 3), at(3, 3), at(3, 1)});
    surface.polygons.push_back(polygon);
    surface.center = origin;
    return surface;
}

TEST(ConstraintSurfaces, ContainsPointsOnTheOuterRingOutsideEveryHole)
{
    struct Plane
    {
        const char* name;
        Vector3<float> origin, u, v;
    };
    const Plane planes[] = {
        {"horizontal", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"raised", {10, -5, 2.5f}, {1, 0, 0}, {0, 1, 0}},
        {"wall facing +x", {2, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"wall facing -y", {0, 3, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    struct Point
    {
        float a, b;
        bool inside;
    };
    // Coordinates along u and v: the first two points lie in the band between the hole (1 to 3)
    // and the outer ring (0 to 4), the next two in the hole, the last two outside. None lies on an
    // edge, so the table says nothing about points exactly on a ring.
    const Point points[] = {{0.5f, 0.5f, true}, {3.5f, 2.0f, true}, {2.0f, 2.0f, false},
                            {1.5f, 2.5f, false}, {5.0f, 2.0f, false}, {-0.5f, 3.0f, false}};
    for (const Plane& plane : planes)
    {
        const ConstraintSurface surface = squareWithHole(plane.origin, plane.u, plane.v);
        for (const Point& point : points)
        {
            const Vector3<float> p = plane.origin + plane.u * point.a + plane.v * point.b;
            EXPECT_EQ(point.inside, surface.contains(p)) << plane.name << " at " << point.a << ", " << point.b;
            // No clipped polygons are set on this surface, and the clipped test must then answer
            // the same as the whole one.
            EXPECT_EQ(point.inside, surface.containsClipped(p)) << plane.name;
        }
    }
}

TEST(ConstraintSurfaces, SecondPolygonAcceptsWhatTheFirstOnesHoleRejects)
{
    ConstraintSurface surface = squareWithHole({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // One polygon that holds the point is enough. The island covers 1.5 to 2.5 inside the hole of
    // 1 to 3, so (2, 2) is accepted through it, while (1.2, 1.2) is in the hole but misses the
    // island.
    math::Polygon3 island;
    island.outer = {{1.5f, 1.5f, 0}, {2.5f, 1.5f, 0}, {2.5f, 2.5f, 0}, {1.5f, 2.5f, 0}};
    surface.polygons.push_back(island);
    EXPECT_TRUE(surface.contains({2.0f, 2.0f, 0.0f}));
    EXPECT_FALSE(surface.contains({1.2f, 1.2f, 0.0f}));
}

TEST(ConstraintSurfaces, GroundCoversThePlaneAndEqualsOnlyItsExactCopy)
{
    const ConstraintSurface ground = arch::Environment::groundConstraintSurface();
    EXPECT_EQ(nullptr, ground.element);
    EXPECT_EQ("Ground", ground.id);
    EXPECT_EQ(Vector3<float>(0, 0, 1), ground.plane.normal);
    // 3e38 is close to the largest float, about 3.4e38, so differences or products of such
    // coordinates can overflow. The ground must still contain the point.
    for (const Vector3<float>& p : {Vector3<float>(1e6f, -1e6f, 0), Vector3<float>(0, 0, 0),
                                    Vector3<float>(-3e38f, 3e38f, 0)})
        EXPECT_TRUE(ground.contains(p)) << p.x << ", " << p.y;

    EXPECT_EQ(ground, arch::Environment::groundConstraintSurface());
    ConstraintSurface moved = ground;
    // Moves the centre by the smallest step a float can take from 0, so a comparison with any
    // tolerance would wrongly call the two equal.
    moved.center.x = std::nextafter(0.0f, 1.0f);
    EXPECT_NE(ground, moved);
    ConstraintSurface renamed = ground;
    renamed.id = "Virtual2D";
    EXPECT_NE(ground, renamed);
}

TEST(ConstraintSurfaces, DefaultSurfaceIsEmptyWithAZeroFrame)
{
    const ConstraintSurface surface;
    EXPECT_TRUE(surface.id.empty());
    EXPECT_EQ(Vector3<float>(0.0f), surface.plane.normal);
    EXPECT_EQ(0.0f, surface.plane.d);
    EXPECT_EQ(Vector3<float>(0.0f), surface.center);
    EXPECT_TRUE(surface.aabb().isEmpty());
    // With no polygons there is nothing to be inside of, not even at the origin, where the zero
    // plane equation holds for every point.
    EXPECT_FALSE(surface.contains({0, 0, 0}));
    EXPECT_EQ(ConstraintSurface(), surface);
}

TEST(ConstraintSurfaces, BoxSpansTheOuterRingsOfAllPolygons)
{
    ConstraintSurface surface = squareWithHole({0, 0, 1}, {1, 0, 0}, {0, 1, 0});
    math::Polygon3 far;
    far.outer = {{10, 10, 1}, {11, 10, 1}, {11, 12, 1}};
    // This hole lies far outside its own outer ring on purpose: if hole rings were counted, the
    // minimum would drop to -50.
    far.inners.push_back({{-50, -50, 1}, {-49, -50, 1}, {-49, -49, 1}});
    surface.polygons.push_back(far);
    const math::AABB3 box = surface.aabb();
    EXPECT_EQ(Vector3<float>(0, 0, 1), box.minimum) << "hole rings must not widen the box";
    EXPECT_EQ(Vector3<float>(11, 12, 1), box.maximum);
}

TEST(ConstraintSurfaces, LogWritesOneLineWithTheOwnerAndThePlane)
{
    LogCapture log;
    arch::Environment::groundConstraintSurface().log("ground");
    ASSERT_EQ(1u, log.entries.size());
    const std::string& line = log.entries[0].text;
    EXPECT_EQ(eLogLevelInfo, log.entries[0].level);
    // Position 0 means the line starts with this text. The pointer's value after it is left
    // unchecked because its printed form is not fixed, so the rest is searched for separately.
    EXPECT_EQ(0u, line.find("ground element=null elementPtr="));
    EXPECT_NE(std::string::npos,
              line.find("id=Ground plane=normal = (0.000000000,0.000000000,1.000000000) distance = 0.000000000 "
                        "position=(0.000000000,0.000000000,0.000000000) multiPolygon= :\nContour:\n  Polygon["))
        << line;
    EXPECT_NE(std::string::npos, line.find("\nHoles:\n clippedMultiPolygon  :\nContour:\n")) << line;
}

TEST(ConstraintSurfaces, ByNameAppendsExactMatchesOnly)
{
    arch::Architecture architecture(9);
    arch::Storey storey(&architecture);
    // Declared after the storey and the architecture it points into, so it is destroyed before
    // them.
    arch_test::TestElement element(&storey, arch::Id(5));
    for (const char* id : {"floor", "ceiling", "floor", "floor2"})
    {
        ConstraintSurface surface;
        surface.element = &element;
        surface.id = id;
        element.surfaces.push_back(surface);
    }
    // Starts with one default surface to show that the lookup appends: it stays at index 0,
    // followed by the two "floor" surfaces. "floor2" must not match, as a prefix is not enough.
    std::vector<ConstraintSurface> out(1);
    element.getConstraintSurfacesNamed("floor", out);
    ASSERT_EQ(3u, out.size());
    EXPECT_EQ(ConstraintSurface(), out[0]);
    EXPECT_EQ("floor", out[1].id);
    EXPECT_EQ("floor", out[2].id);

    element.getConstraintSurfacesNamed("flo", out);
    element.getConstraintSurfacesNamed("", out);
    EXPECT_EQ(3u, out.size());
}
} // namespace
