#include "Math/TriTriOverlapTest2d.h"

#include "TriangleFixtures.h"

#include <gtest/gtest.h>

namespace tri_tri_overlap_test2d_test
{
namespace
{
using namespace trianglefixtures;
using Triangle = Triangle2;

int overlap(const Triangle& a, const Triangle& b)
{
    return math::triTriOverlapTest2d(a[0].data(), a[1].data(), a[2].data(),
                                     b[0].data(), b[1].data(), b[2].data());
}

// Every case is checked with either triangle clockwise and with the triangles
// exchanged: the orientation step makes the order of the vertices irrelevant.
TEST(TriTriOverlapTest2d, EdgeCasesInEveryOrientation)
{
    const Triangle base = {{{0, 0}, {2, 0}, {0, 2}}};
    struct Case
    {
        const char* what;
        Triangle other;
        int expected;
    };
    const Case cases[] = {
        {"bounding boxes overlap, triangles do not", {{{2, 2}, {1, 2}, {2, 1}}}, 0},
        {"vertex on an edge", {{{2, 2}, {1, 1}, {2, 1}}}, 1},
        {"shared vertex only", {{{0, 0}, {-1, -1}, {0, -2}}}, 1},
        {"opposite sides of a shared edge", {{{0, 2}, {2, 0}, {2, 2}}}, 1},
        {"inside", {{{0.25, 0.25}, {1, 0.25}, {0.25, 1}}}, 1},
        {"identical", base, 1},
    };
    for (const Case& c : cases)
    {
        expectInEveryOrientation(overlap, base, c.other, c.expected, c.what);
    }
}

// A clockwise triangle that contains the other is disjoint for the raw
// counter-clockwise test; here it is reordered first and so overlaps.
TEST(TriTriOverlapTest2d, ClockwiseContainerOverlaps)
{
    const Triangle container = {{{-1, -1}, {-1, 10}, {10, -1}}};
    const Triangle inner = {{{0, 0}, {4, 0}, {0, 4}}};
    EXPECT_EQ(overlap(container, inner), 1);
    EXPECT_EQ(overlap(inner, container), 1);
}
} // namespace
} // namespace tri_tri_overlap_test2d_test
