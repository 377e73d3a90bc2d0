#include "Math/CoplanarTriTri3d.h"

#include "TriangleFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace coplanar_tri_tri3d_test
{
namespace
{
using namespace trianglefixtures;
using Point = Point3;
using Triangle = Triangle3;

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

// normal2 is documented as never read; a null address makes any read fail loudly.
int overlap(const Triangle& a, const Triangle& b, const Point& normal1)
{
    return math::coplanarTriTri3d(a[0].data(), a[1].data(), a[2].data(),
                                  b[0].data(), b[1].data(), b[2].data(), normal1.data(), nullptr);
}

// Names the projection plane a normal selects. A triangle that is not flat in any
// coordinate plane overlaps a copy of itself moved far along z only in the
// xy-projection, a copy moved along x only in the yz-projection, and one moved
// along y only in the xz-projection.
std::string planeSelectedBy(const Point& normal)
{
    const Triangle probe = {{{0, 0, 0}, {2, 1, 0}, {0, 2, 1}}};
    const bool xy = overlap(probe, shifted(probe, {{0, 0, 100}}), normal) == 1;
    const bool yz = overlap(probe, shifted(probe, {{100, 0, 0}}), normal) == 1;
    const bool xz = overlap(probe, shifted(probe, {{0, 100, 0}}), normal) == 1;
    if (xy + yz + xz != 1)
    {
        return "ambiguous";
    }
    return xy ? "xy" : yz ? "yz" : "xz";
}

TEST(CoplanarTriTri3d, NormalSelectsTheProjectionPlane)
{
    struct Case
    {
        Point normal;
        const char* plane;
    };
    const Case cases[] = {
        {{0, 0, 0}, "xy"},        {{1, -1, 1}, "xy"},        {{kInf, kInf, kInf}, "xy"},
        {{2, -2, 1}, "yz"},       {{2, 1, -2}, "xy"},        {{1, 2, 2}, "xy"},
        {{3, 1, 2}, "yz"},        {{1, -3, 2}, "xz"},        {{1, 2, -3}, "xy"},
        {{kInf, 1, 1}, "yz"},     {{1, -kInf, 1}, "xz"},     {{kInf, -kInf, 0}, "yz"},
        {{-0.0, -0.0, -0.0}, "xy"}, {{kNan, 0, 0}, "xy"},    {{5, kNan, 0}, "xy"},
        {{5, 0, kNan}, "xy"},     {{-3, 1, 2}, "yz"},        {{1, 3, -2}, "xz"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(planeSelectedBy(c.normal), c.plane)
            << "normal (" << c.normal[0] << ", " << c.normal[1] << ", " << c.normal[2] << ")";
    }
}

TEST(CoplanarTriTri3d, TrianglesInTheXyPlane)
{
    const Triangle reference = {{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}};
    const Point up = {0, 0, 1};
    for (const Triangle& a : {reference, reversed(reference)})
    {
        for (const Triangle& b : {reference, reversed(reference)})
        {
            EXPECT_EQ(overlap(a, b, up), 1);
        }
    }
    struct Case
    {
        const char* what;
        Triangle other;
        int expected;
    };
    const Case cases[] = {
        {"apart", {{{10, 0, 0}, {14, 0, 0}, {10, 4, 0}}}, 0},
        {"shared vertex", {{{4, 0, 0}, {8, 0, 0}, {8, 4, 0}}}, 1},
        {"shared edge", {{{4, 0, 0}, {0, 4, 0}, {4, 4, 0}}}, 1},
        {"inside", {{{1, 1, 0}, {2, 1, 0}, {1, 2, 0}}}, 1},
        // Coplanarity is the caller's to ensure: a parallel copy projects onto the same triangle.
        {"copy at z = 5", shifted(reference, {{0, 0, 5}}), 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(overlap(reference, c.other, up), c.expected) << c.what;
        EXPECT_EQ(overlap(c.other, reference, up), c.expected) << c.what << " (exchanged)";
        EXPECT_EQ(overlap(reference, c.other, {0, 0, -1}), c.expected) << c.what << " (negated normal)";
    }
}

// Triangles in the plane x = 0 are disjoint, but a normal that does not belong to
// them projects both onto segments of one line, where the planar test reports overlap.
TEST(CoplanarTriTri3d, TheNormalIsTrusted)
{
    const Triangle a = {{{0, 0, 0}, {0, 4, 0}, {0, 0, 4}}};
    const Triangle b = {{{0, 10, 10}, {0, 12, 10}, {0, 10, 12}}};
    EXPECT_EQ(overlap(a, b, {1, 0, 0}), 0);
    EXPECT_EQ(overlap(a, b, {-1, 0, 0}), 0);
    EXPECT_EQ(overlap(a, b, {0, 0, 0}), 1);
    EXPECT_EQ(overlap(a, b, {0, 0, 1}), 1);
    EXPECT_EQ(overlap(a, b, {0, 1, 0}), 1);
}

// Collinear triangles get no special treatment, so which one comes first matters.
TEST(CoplanarTriTri3d, DegenerateTrianglesDependOnArgumentOrder)
{
    const Triangle a = {{{1, 3, -1}, {0, 4, -1}, {-1, 5, -1}}};
    const Triangle b = {{{-4, -2, -1}, {-1, 1, -1}, {-3, -1, -1}}};
    EXPECT_EQ(overlap(a, b, {0, 0, 1}), 1);
    EXPECT_EQ(overlap(b, a, {0, 0, 1}), 0);
}
} // namespace
} // namespace coplanar_tri_tri3d_test
