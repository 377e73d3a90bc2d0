#include "Math/TriTriIntersectionTest3d.h"

#include "TriangleFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tri_tri_intersection_test3d_test
{
namespace
{
using namespace trianglefixtures;

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kUntouched = 99.0;

struct Outcome
{
    int result = -1;
    int coplanar = 0;
    Point3 source = {kUntouched, kUntouched, kUntouched};
    Point3 target = {kUntouched, kUntouched, kUntouched};
};

Outcome intersect(const Triangle3& a, const Triangle3& b)
{
    Outcome out;
    out.result = math::triTriIntersectionTest3d(a[0].data(), a[1].data(), a[2].data(),
                                                b[0].data(), b[1].data(), b[2].data(),
                                                &out.coplanar, out.source.data(), out.target.data());
    return out;
}

// Bit-for-bit comparison in which NaN matches NaN.
bool same(const Point3& actual, const Point3& expected)
{
    for (int i = 0; i < 3; ++i)
    {
        const bool bothNan = std::isnan(actual[i]) && std::isnan(expected[i]);
        if (!bothNan && !(actual[i] == expected[i] && std::signbit(actual[i]) == std::signbit(expected[i])))
        {
            return false;
        }
    }
    return true;
}

::testing::AssertionResult segmentIs(const Outcome& out, const Point3& source, const Point3& target)
{
    if (out.result == 1 && out.coplanar == 0 && same(out.source, source) && same(out.target, target))
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "result " << out.result << ", coplanar " << out.coplanar << ", source (" << out.source[0]
           << ", " << out.source[1] << ", " << out.source[2] << "), target (" << out.target[0] << ", "
           << out.target[1] << ", " << out.target[2] << ")";
}

bool untouched(const Point3& p)
{
    return p[0] == kUntouched && p[1] == kUntouched && p[2] == kUntouched;
}

const Triangle3 kFirst = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
const Triangle3 kPiercing = {{{0.2, 0.2, -1}, {0.2, 0.2, 1}, {2, 2, 0}}};

TEST(TriTriIntersectionTest3d, SegmentsAreExact)
{
    struct Case
    {
        const char* what;
        Triangle3 second;
        Point3 source;
        Point3 target;
    };
    const Case cases[] = {
        // The rounding of alpha = -3.6000000000000005 / -7.2 shows in the source.
        {"piercing", kPiercing, {0.4999999999999999, 0.5000000000000001, 0}, {0.2, 0.2, 0}},
        {"shared vertex", {{{0, 0, 0}, {1, 0, 1}, {0, 1, 1}}}, {0, 0, 0}, {0, 0, 0}},
        {"vertex inside, rest above", {{{0.2, 0.2, 0}, {1, 0, 1}, {0, 1, 1}}}, {0.2, 0.2, 0}, {0.2, 0.2, 0}},
        {"vertex inside, rest below", {{{0.2, 0.2, 0}, {1, 0, -1}, {0, 1, -1}}}, {0.2, 0.2, 0}, {0.2, 0.2, 0}},
        {"shared edge, rising", {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, {1, 0, 0}, {0, 0, 0}},
        {"shared edge, falling", {{{0, 0, 0}, {1, 0, 0}, {0, 0, -1}}}, {0, 0, 0}, {1, 0, 0}},
        {"edge in the plane across", {{{-1, 0.25, 0}, {2, 0.25, 0}, {0, 0, 1}}}, {0.75, 0.25, 0}, {0, 0.25, 0}},
        {"edge in the plane along x = 0.5", {{{0.5, -1, 0}, {0.5, 1, 0}, {0.5, 0, 1}}}, {0.5, 0, 0}, {0.5, 0.5, 0}},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(segmentIs(intersect(kFirst, c.second), c.source, c.target)) << c.what;
    }
}

TEST(TriTriIntersectionTest3d, DisjointPairsWriteNothing)
{
    const Triangle3 cases[] = {
        {{{2, 2, -1}, {2, 2, 1}, {3, 3, 0}}}, // crosses the plane outside the triangle
        shifted(kFirst, {{0, 0, 1}}),         // parallel planes
    };
    for (const Triangle3& second : cases)
    {
        const Outcome out = intersect(kFirst, second);
        EXPECT_EQ(out.result, 0);
        EXPECT_EQ(out.coplanar, 0);
        EXPECT_TRUE(untouched(out.source) && untouched(out.target));
    }
}

// All distances of one triangle zero: the flag is set and the coplanar test
// answers; the end points are left alone.
TEST(TriTriIntersectionTest3d, CoplanarPathSetsTheFlagOnly)
{
    struct Case
    {
        const char* what;
        Triangle3 first;
        Triangle3 second;
        int expected;
    };
    const Case cases[] = {
        {"identical", kFirst, kFirst, 1},
        {"identical, reversed", kFirst, reversed(kFirst), 1},
        {"coplanar apart", kFirst, {{{2, 2, 0}, {3, 2, 0}, {2, 3, 0}}}, 0},
        {"collinear second", kFirst, {{{0.2, 0.2, -1}, {0.2, 0.2, 0}, {0.2, 0.2, 1}}}, 1},
        {"collinear first", {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}, {{{0.5, -1, -1}, {0.5, 1, -1}, {0.5, 0, 1}}}, 1},
        {"NaN in p1", {{{kNan, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, kPiercing, 1},
        {"infinity in p1", {{{kInf, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, kPiercing, 1},
        {"NaN in q2", kFirst, {{{0.2, 0.2, -1}, {kNan, 0.2, 1}, {2, 2, 0}}}, 0},
        // Coordinates of 1e-110 put every distance below the smallest subnormal.
        {"tiny, parallel", scaled(kFirst, 1e-110), scaled(shifted(kFirst, {{0, 0, 1}}), 1e-110), 1},
    };
    for (const Case& c : cases)
    {
        const Outcome out = intersect(c.first, c.second);
        EXPECT_EQ(out.coplanar, 1) << c.what;
        EXPECT_EQ(out.result, c.expected) << c.what;
        EXPECT_TRUE(untouched(out.source) && untouched(out.target)) << c.what;
    }
}

TEST(TriTriIntersectionTest3d, FlagIsNeverCleared)
{
    int flag = 5;
    Point3 source;
    Point3 target;
    EXPECT_EQ(math::triTriIntersectionTest3d(kFirst[0].data(), kFirst[1].data(), kFirst[2].data(),
                                             kPiercing[0].data(), kPiercing[1].data(), kPiercing[2].data(),
                                             &flag, source.data(), target.data()),
              1);
    EXPECT_EQ(flag, 5);
}

// An edge that lies in the other plane for its decimal coordinates comes out
// exactly parallel to it after rounding; the division by zero shows in the end
// point while the result stays 1. Callers that use the segment check it.
TEST(TriTriIntersectionTest3d, ZeroDenominatorsGiveNonFiniteEndPoints)
{
    const Outcome zeroNumerator = intersect({{{-1.2, 1.3, -0.8}, {0.1, -1.9, 0.3}, {-0.5, 1.8, -0.8}}},
                                            {{{-1.9, -0.2, 0}, {-1.2, 1.3, -0.8}, {-1.2, 0.3, 0}}});
    EXPECT_TRUE(segmentIs(zeroNumerator, {-1.2, 1.3, -0.8}, {kNan, kNan, kNan}));

    const Outcome nonZeroNumerator = intersect({{{0.2, -0.1, -1.1}, {0.9, -1.1, -0.9}, {-3.4, -3.1, -1.1}}},
                                               {{{0.2, -0.1, -1.1}, {-1.6, -2.3, -2.3}, {-1.6, -1.6, -1.1}}});
    EXPECT_TRUE(segmentIs(nonZeroNumerator, {-kInf, -kInf, kNan}, {0.2000000000000001, -0.10000000000000013, -1.1}));

    const double unit = std::ldexp(1.0, -360);
    const Outcome subnormal = intersect(scaled<3>({{{2, 2, 2}, {5, 4, 4}, {5, 5, 2}}}, unit),
                                        scaled<3>({{{0, -5, -2}, {5, -1, -3}, {3, -4, 1}}}, unit));
    EXPECT_TRUE(segmentIs(subnormal, {kInf, kInf, kInf}, {-kInf, -kInf, kInf}));
}

// Products of distances that underflow to zero do not reject, so tiny triangles
// reach the segment construction.
TEST(TriTriIntersectionTest3d, UnderflowInThePrologue)
{
    const Outcome tinyParallel = intersect(scaled(kFirst, 1e-60), scaled(shifted(kFirst, {{0, 0, 1}}), 1e-60));
    EXPECT_EQ(tinyParallel.result, 0);
    EXPECT_EQ(tinyParallel.coplanar, 0);

    const Triangle3 above = {{{0, 0, 1}, {1, 0, 2}, {0, 1, 1.5}}};
    const Triangle3 below = {{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}};
    EXPECT_EQ(intersect(above, below).result, 0);
    // At 1e-60 the same pair is reported as intersecting, in a segment outside both.
    EXPECT_TRUE(segmentIs(intersect(scaled(above, 1e-60), scaled(below, 1e-60)),
                          {-2.999999999999999e-60, 3.999999999999999e-60, 0},
                          {-3.999999999999997e-60, 5.999999999999997e-60, 0}));
}

// Both end points are computed before either is stored: output storage that
// overlaps an input point must not change the segment.
TEST(TriTriIntersectionTest3d, OutputMayOverlapInput)
{
    Triangle3 first = kFirst;
    Triangle3 second = kPiercing;
    int flag = 0;
    // The piercing case takes its source on the first triangle's edge from q1 and
    // its target from p2: write the source over q1 and the target over p2.
    const int result = math::triTriIntersectionTest3d(first[0].data(), first[1].data(), first[2].data(),
                                                      second[0].data(), second[1].data(), second[2].data(),
                                                      &flag, first[1].data(), second[0].data());
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(same(first[1], {0.4999999999999999, 0.5000000000000001, 0}));
    EXPECT_TRUE(same(second[0], {0.2, 0.2, 0}));
}

// In general position the segment does not depend on the vertex order, and
// exchanging the triangles exchanges its ends.
TEST(TriTriIntersectionTest3d, SegmentIndependentOfVertexOrder)
{
    const Triangle3 a = {{{0, 0, 0}, {3, 0, 1}, {0, 3, -1}}};
    const Triangle3 b = {{{1, 1, -2}, {1, 0.5, 2}, {-1, 2, 1}}};
    const Outcome reference = intersect(a, b);
    ASSERT_EQ(reference.result, 1);
    const auto near = [](const Point3& x, const Point3& y) {
        return std::abs(x[0] - y[0]) < 1e-12 && std::abs(x[1] - y[1]) < 1e-12 && std::abs(x[2] - y[2]) < 1e-12;
    };
    for (const auto& orderA : kVertexOrders)
    {
        for (const auto& orderB : kVertexOrders)
        {
            const Outcome ab = intersect(reordered(a, orderA), reordered(b, orderB));
            const Outcome ba = intersect(reordered(b, orderB), reordered(a, orderA));
            EXPECT_TRUE(ab.result == 1 && near(ab.source, reference.source) && near(ab.target, reference.target));
            EXPECT_TRUE(ba.result == 1 && near(ba.source, reference.target) && near(ba.target, reference.source));
        }
    }
}
} // namespace
} // namespace tri_tri_intersection_test3d_test
