#include "Math/TriTriOverlapTest3d.h"

#include "TriangleFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace tri_tri_overlap_test3d_test
{
namespace
{
using namespace trianglefixtures;

int overlap(const Triangle3& a, const Triangle3& b)
{
    return math::triTriOverlapTest3d(a[0].data(), a[1].data(), a[2].data(),
                                     b[0].data(), b[1].data(), b[2].data());
}

const Triangle3 kBase = {{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}};

// Small integer coordinates keep every intermediate value exact, so each case has
// one right answer; every one is also checked with the triangles exchanged and with
// either triangle reversed.
TEST(TriTriOverlapTest3d, EdgeCaseTable)
{
    struct Case
    {
        const char* what;
        Triangle3 other;
        int expected;
    };
    const Case cases[] = {
        {"one shared vertex", {{{0, 0, 0}, {4, 0, 4}, {0, 4, 4}}}, 1},
        {"vertex inside, rest above", {{{1, 1, 0}, {4, 0, 4}, {0, 4, 4}}}, 1},
        {"piece of a shared edge", {{{2, 0, 0}, {6, 0, 0}, {3, 0, 5}}}, 1},
        {"piercing", {{{1, 1, -5}, {1, 1, 5}, {10, 10, 0}}}, 1},
        {"parallel planes", shifted(kBase, {{0, 0, 1}}), 0},
        {"apart, crossing the base plane", {{{10, 0, -1}, {10, 0, 1}, {10, 1, 0}}}, 0},
        // Both cross the other's plane, but their intervals on the common line miss.
        {"crossing planes, intervals apart", {{{3, 3, -1}, {3, 3, 1}, {6, 6, 0}}}, 0},
        {"coplanar, overlapping", {{{1, 1, 0}, {5, 1, 0}, {1, 5, 0}}}, 1},
        {"coplanar, apart", {{{5, 5, 0}, {9, 5, 0}, {5, 9, 0}}}, 0},
        {"identical", kBase, 1},
        {"two equal vertices, crossing", {{{1, 1, -1}, {1, 1, -1}, {1, 1, 1}}}, 1},
        {"two equal vertices, above", {{{1, 1, 1}, {1, 1, 1}, {2, 2, 3}}}, 0},
    };
    for (const Case& c : cases)
    {
        expectInEveryOrientation(overlap, kBase, c.other, c.expected, c.what);
    }
}

// Known limits of the raw test, which callers that can meet such triangles guard
// against: a degenerate triangle far away in the other's plane, and a NaN
// coordinate, are reported as overlapping.
TEST(TriTriOverlapTest3d, DegenerateAndNotANumberInputReachTheCoplanarTest)
{
    const Triangle3 unit = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    const Triangle3 farPoint = {{{20, 0, 0}, {20, 0, 0}, {20, 0, 0}}};
    EXPECT_EQ(overlap(unit, farPoint), 1);
    EXPECT_EQ(overlap(farPoint, unit), 0);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(overlap({{{-3, -3, -1}, {-3, -2, -3}, {-3, 3, 2}}}, {{{21, 20, 17}, {20, 20, 17}, {nan, 20, 17}}}), 1);
}

// Products of distances near 1e-100 underflow to zero and so never reject; the
// pair is decided by the orderings and the final check instead.
TEST(TriTriOverlapTest3d, UnderflowedRejectionFallsThroughToTheFinalCheck)
{
    const Triangle3 above = scaled(shifted(kBase, {{0, 0, 1}}), 1e-100);
    EXPECT_EQ(overlap(scaled(kBase, 1e-100), above), 0);
    const Triangle3 raised = {{{0, 0, 1}, {1, 0, 2}, {0, 1, 1.5}}};
    const Triangle3 ground = {{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}};
    EXPECT_EQ(overlap(raised, ground), 0);
    EXPECT_EQ(overlap(scaled(raised, 1e-60), scaled(ground, 1e-60)), 1);
}
} // namespace
} // namespace tri_tri_overlap_test3d_test
