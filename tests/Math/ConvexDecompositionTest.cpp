/*
 * Checks decomposeConvex in two ways. Small rings are compared with the exact pieces expected, in
 * order and vertex by vertex, while larger concave rings are checked by properties that hold for
 * any valid split: convex pieces, the ring's own orientation, no piece outside it and a matching
 * total area. Both ring directions are covered.
 */
#include "Math/ConvexDecomposition.h"

#include "Math/PolygonBooleans.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace math;

namespace
{
using V2 = Vector2<float>;

// Each corner's cross product is multiplied by orientation (1 counter-clockwise, -1 clockwise), so
// a reflex corner is negative either way. Collinear corners pass, and the small tolerance absorbs
// float rounding.
bool isConvex(const Ring2<float>& ring, float orientation)
{
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i)
    {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping at i = 0.
        const V2& prev = ring[(i + n - 1) % n];
        const V2& cur = ring[i];
        const V2& next = ring[(i + 1) % n];
        if ((cur - prev).cross(next - cur) * orientation < -1e-6f)
            return false;
    }
    return true;
}
} // namespace

TEST(ConvexDecomposition, Fixtures)
{
    struct Case
    {
        const char* name;
        Ring2<float> ring;
        std::vector<Ring2<float>> expected;
    };
    const Ring2<float> triangle = {V2(0, 0), V2(1, 0), V2(0, 1)};
    const Ring2<float> square = {V2(0, 0), V2(1, 0), V2(1, 1), V2(0, 1)};
    const Case cases[] = {
        {"L-shaped ring",
         {V2(0, 0), V2(2, 0), V2(2, 1), V2(1, 1), V2(1, 2), V2(0, 2)},
         {{V2(0, 0), V2(1, 1), V2(1, 2), V2(0, 2)}, {V2(0, 0), V2(2, 0), V2(2, 1), V2(1, 1)}}},
        {"triangle", triangle, {triangle}},
        {"square", square, {square}},
        {"clockwise square", square.reversed(), {square.reversed()}},
        {"two points", {V2(0, 0), V2(1, 0)}, {}},
        {"empty ring", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The list starts with an unrelated triangle, so a call that cleared or overwrote earlier
        // entries would fail; the rings of under three points must leave it as it is.
        std::vector<Ring2<float>> pieces = {triangle};
        decomposeConvex(c.ring, pieces);
        std::vector<Ring2<float>> expected = {triangle};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(expected, pieces);
    }
}

// The C-shaped ring's reflex corner (1,1) used to take the vertex (10,9)
// across the opening, which gave a clockwise triangle outside the ring.
TEST(ConvexDecomposition, PiecesAreConvexAndCoverTheRing)
{
    struct Case
    {
        const char* name;
        Ring2<float> ring;
    };
    Ring2<float> star;
    for (int i = 0; i < 14; ++i)
    {
        const double a = 2 * M_PI * i / 14;
        // Odd vertices lie on the inner radius and are the reflex corners, seven in all.
        const double r = i % 2 ? 1.0 : 3.0;
        star.emplace_back(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
    }
    // Five teeth pointing up.
    Ring2<float> comb = {V2(0, 0), V2(10, 0), V2(10, 5)};
    // Each step adds a notch bottom, then a tip: (9,2) and (8,5) first, (1,2) and (0,5) last.
    for (int i = 4; i >= 0; --i)
    {
        comb.emplace_back(static_cast<float>(2 * i + 1), 2.0f);
        comb.emplace_back(static_cast<float>(2 * i), 5.0f);
    }
    const Case cases[] = {
        {"C-shaped ring", {V2(0, 0), V2(10, 0), V2(10, 1), V2(1, 1), V2(1, 9), V2(10, 9), V2(10, 10), V2(0, 10)}},
        {"star", star},
        {"comb", comb},
        {"clockwise C-shaped ring",
         Ring2<float>{V2(0, 0), V2(10, 0), V2(10, 1), V2(1, 1), V2(1, 9), V2(10, 9), V2(10, 10), V2(0, 10)}
             .reversed()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float area = signedArea(c.ring);
        const float orientation = area > 0 ? 1.0f : -1.0f;
        std::vector<Ring2<float>> pieces;
        decomposeConvex(c.ring, pieces);
        ASSERT_GE(pieces.size(), 2u);
        float sum = 0;
        for (const Ring2<float>& piece : pieces)
        {
            const float pieceArea = signedArea(piece);
            // Areas stay signed: the C shape gives 100 - 72 = 28, its clockwise twin -28.
            sum += pieceArea;
            EXPECT_GT(pieceArea * orientation, 0.0f) << "same orientation as the ring";
            EXPECT_TRUE(isConvex(piece, orientation));
            const Ring2<float> ccwPiece = orientation > 0 ? piece : piece.reversed();
            const Ring2<float> ccwRing = orientation > 0 ? c.ring : c.ring.reversed();
            EXPECT_TRUE(ccwPiece.isCoveredBy(ccwRing)) << "inside the ring";
        }
        // With every piece inside the ring, a matching sum rules out gaps and overlaps beyond the
        // tolerance.
        EXPECT_NEAR(area, sum, 1e-4f * std::abs(area));
    }
}
