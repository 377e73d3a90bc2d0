// Whether a polyline stands inside a ring, decided from exact geometry: the
// cases where a segment touches the outline, from inside or from outside.

#include "Math/PolylineInRing.h"

#include <gtest/gtest.h>

#include <vector>

namespace polyline_in_ring_test
{
using V2 = math::Vector2<float>;
using Ring = math::Ring2<float>;

TEST(PolylineInRing, TouchingTheOutlineFromInsideOrOutside)
{
    // A 4 x 3 rectangle with a corner at (2, 0) between its own corners, and
    // an L whose notch has its inner corner at (2, 2).
    const Ring box{V2(0, 0), V2(2, 0), V2(4, 0), V2(4, 3), V2(0, 3)};
    // Both rings are listed counter-clockwise; the loop below also tries them clockwise.
    const Ring ell{V2(0, 0), V2(4, 0), V2(4, 2), V2(2, 2), V2(2, 4), V2(0, 4)};
    struct Case
    {
        const char* what;
        // Points at box or ell above, which outlive the table.
        const Ring* ring;
        std::vector<V2> line;
        bool inside;
    };
    // Touching the outline does not decide a case; where the rest of the line runs does. The line
    // from (1, 0) to (1, 3) has both ends on the box but crosses its interior, so it is inside,
    // while (1, 0) to (3, 0) never leaves the edge and is not. In the L, (3, 1) to (1, 3) passes
    // exactly through (2, 2) and stays inside, but (3, 1.5) to (1.5, 3) cuts the notch between
    // (2.5, 2) and (2, 2.5).
    const Case cases[] = {
        {"inside, away from the outline", &box, {{1, 1}, {3, 1}}, true},
        {"inside, ending on a corner between corners", &box, {{2, 1.5f}, {2, 0}}, true},
        {"inside, ending on a corner", &box, {{1, 1}, {0, 0}}, true},
        {"inside, ending on an edge", &box, {{3, 1}, {3, 0}}, true},
        {"across, edge to edge", &box, {{1, 0}, {1, 3}}, true},
        {"inside, ending 0.5 mm past the edge", &box, {{3, 1}, {3, -0.0005f}}, true},
        {"inside, then along the outline", &box, {{3, 1}, {3, 0}, {1, 0}}, true},
        {"outside, ending on a corner", &box, {{-1, -1}, {0, 0}}, false},
        {"outside, ending on a corner between corners", &box, {{2, -1}, {2, 0}}, false},
        {"outside, ending on an edge", &box, {{3, -2}, {3, 0}}, false},
        {"outside, slanted onto an edge", &box, {{1, -2}, {3, 0}}, false},
        {"outside, ending 0.5 mm inside the edge", &box, {{3, -2}, {3, 0.0005f}}, false},
        {"outside, grazing a corner", &box, {{-1, 1}, {1, -1}}, false},
        {"outside, two segments up to a corner", &box, {{-3, -3}, {-1, -2}, {0, 0}}, false},
        {"along an edge", &box, {{1, 0}, {3, 0}}, false},
        {"from inside out across an edge", &box, {{1, 1}, {5, 1}}, false},
        {"inside, then out", &box, {{1, 1}, {3, 1}, {3, -1}}, false},
        {"inside the L, touching its inner corner", &ell, {{3, 1}, {1, 3}}, true},
        {"across the L's notch", &ell, {{3, 1.5f}, {1.5f, 3}}, false},
        {"inside the L, corner to corner across it", &ell, {{0, 0}, {2, 2}}, true},
        {"outside in the notch, ending on the inner corner", &ell, {{3, 3}, {2, 2}}, false},
        {"a single point inside", &box, {{1, 1}}, false},
    };
    for (const Case& c : cases)
    {
        // With a tolerance of 0.001, an end 0.0005 beyond the edge still counts as touching it,
        // from either side.
        EXPECT_EQ(c.inside, math::ringContainsPolyline(*c.ring, c.line, 0.001f)) << c.what;
        EXPECT_EQ(c.inside, math::ringContainsPolyline(c.ring->reversed(), c.line, 0.001f)) << c.what << ", clockwise";
        // Neither the ring's winding nor the line's direction may change the answer.
        const std::vector<V2> backwards(c.line.rbegin(), c.line.rend());
        EXPECT_EQ(c.inside, math::ringContainsPolyline(*c.ring, backwards, 0.001f)) << c.what << ", backwards";
    }
    // A ring of two points encloses no area, so it contains nothing, even though this line starts
    // on the segment between them.
    EXPECT_FALSE(math::ringContainsPolyline(Ring{V2(0, 0), V2(1, 0)}, {{0.5f, 0}, {0.5f, 1}}, 0.001f));
}
} // namespace polyline_in_ring_test
