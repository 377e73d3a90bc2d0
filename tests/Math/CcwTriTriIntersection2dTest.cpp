#include "Math/CcwTriTriIntersection2d.h"

#include "TriangleFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ccw_tri_tri_intersection2d_test
{
namespace
{
using namespace trianglefixtures;
using Point = Point2;
using Triangle = Triangle2;

int overlap(const Triangle& a, const Triangle& b)
{
    return math::ccwTriTriIntersection2d(a[0].data(), a[1].data(), a[2].data(),
                                         b[0].data(), b[1].data(), b[2].data());
}

constexpr int kEither = -1;

struct Case
{
    const char* what;
    Triangle first;
    Triangle second;
    int expected;
    int exchanged; // the result with the triangles exchanged, or kEither
};

const Triangle kReference = {{{0, 0}, {4, 0}, {0, 4}}};

const Case kCases[] = {
    {"itself", kReference, kReference, 1, 1},
    {"itself from another vertex", kReference, {{{4, 0}, {0, 4}, {0, 0}}}, 1, 1},
    {"shared edge, opposite sides", kReference, {{{4, 0}, {4, 4}, {0, 4}}}, 1, 1},
    {"shared vertex only", kReference, {{{4, 0}, {8, 0}, {6, 3}}}, 1, 1},
    {"one inside the other", kReference, {{{1, 1}, {2, 1}, {1, 2}}}, 1, 1},
    {"vertex on an edge", kReference, {{{2, 2}, {5, 2}, {5, 5}}}, 1, 1},
    {"gap", kReference, {{{5, 0}, {9, 0}, {5, 4}}}, 0, 0},
    {"crossing without a vertex inside", kReference, {{{2, -1}, {6, 3}, {-2, 3}}}, 1, 1},
    // Zero-area second triangles: every point of their line counts as inside.
    {"second a single point", kReference, {{{10, 10}, {10, 10}, {10, 10}}}, 1, kEither},
    {"second a segment on a line through p1", kReference, {{{10, 10}, {12, 12}, {11, 11}}}, 1, 0},
    {"second a segment on a line missing p1", kReference, {{{10, 11}, {12, 13}, {11, 12}}}, 0, kEither},
    // Zero-area first triangles against a counter-clockwise second one are exact.
    {"first a point inside", {{{1, 1}, {1, 1}, {1, 1}}}, kReference, 1, kEither},
    {"first a point outside", {{{9, 9}, {9, 9}, {9, 9}}}, kReference, 0, kEither},
    {"first a segment across", {{{-1, 1}, {5, 1}, {2, 1}}}, kReference, 1, kEither},
    // Clockwise input breaks the precondition; these pin down what the tree then says.
    {"clockwise second holding the first", {{{1, 1}, {2, 1}, {1, 2}}}, {{{0, 0}, {0, 4}, {4, 0}}}, 0, kEither},
    {"clockwise first holding the second", {{{-1, -1}, {-1, 10}, {10, -1}}}, kReference, 0, kEither},
    {"same first counter-clockwise", {{{-1, -1}, {10, -1}, {-1, 10}}}, kReference, 1, 1},
};

TEST(CcwTriTriIntersection2d, EdgeCaseTable)
{
    for (const Case& c : kCases)
    {
        EXPECT_EQ(overlap(c.first, c.second), c.expected) << c.what;
        if (c.exchanged != kEither)
        {
            EXPECT_EQ(overlap(c.second, c.first), c.exchanged) << c.what << " (exchanged)";
        }
    }
    // A second triangle of three equal points overlaps any first triangle.
    const Triangle point = {{{10, 10}, {10, 10}, {10, 10}}};
    EXPECT_EQ(overlap({{{-50, 3}, {-40, 3}, {-45, 9}}}, point), 1);
}

// p1 is the decimal midpoint of p2 and q2, but the first test's value with p1 as
// its base point rounds to -2^-56, so p1 counts as beyond that edge and the pair as
// disjoint. With q2 as the base the same value is exactly zero and the pair would
// overlap: the base point is part of the result.
TEST(CcwTriTriIntersection2d, NearTieDecidesWithTheGivenBasePoint)
{
    const Triangle first = {{{0.2, 0.6}, {0.2, 0.0}, {1.0, 0.6}}};
    const Triangle second = {{{0.0, 0.3}, {0.4, 0.9}, {0.0, 0.9}}};
    EXPECT_EQ(overlap(first, second), 0);

    const Point& p1 = first[0];
    const Point& p2 = second[0];
    const Point& q2 = second[1];
    const double withP1AsBase = (p2[0] - p1[0]) * (q2[1] - p1[1]) - (p2[1] - p1[1]) * (q2[0] - p1[0]);
    const double withQ2AsBase = (p1[0] - q2[0]) * (p2[1] - q2[1]) - (p1[1] - q2[1]) * (p2[0] - q2[0]);
    EXPECT_EQ(withP1AsBase, -std::ldexp(1.0, -56));
    EXPECT_EQ(withQ2AsBase, 0.0);
}

TEST(CcwTriTriIntersection2d, NotANumberFailsEveryTest)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Triangle allNan = {{{nan, nan}, {nan, nan}, {nan, nan}}};
    EXPECT_EQ(overlap(allNan, allNan), 0);
}
} // namespace
} // namespace ccw_tri_tri_intersection2d_test
