/*
 * Checks how loose 3D segments are joined into polylines where their ends meet. Small cases
 * compare chainSegments with hand-written chains, random ones compare it with the reference
 * chainer, and a long shuffled spiral has to come back as one line. Where both chainers run they
 * get the same segment list, and their results must agree in the order of the chains as well as of
 * the points.
 */
#include "Math/PolylineChaining.h"

#include "ChainingReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace math;

namespace
{
using V3 = Vector3<float>;
using Seg = Segment3<float>;
using Polylines = std::vector<std::vector<V3>>;

Polylines chainByRescanning(const std::vector<Seg>& segments)
{
    Polylines out;
    testing_support::chainByRescanning(segments, out);
    return out;
}
} // namespace

TEST(PolylineChaining, Fixtures)
{
    struct Case
    {
        const char* name;
        std::vector<Seg> segments;
        Polylines expected;
    };
    // The expected chains fix direction and order too. In the first case the chain keeps the first
    // segment's direction, flips the second segment to append (2, 0, 0), and flips the third to
    // put (0, 1, 0) in front. In the fork case the third segment takes the end at (1, 0, 0), so
    // the fourth is left to form its own chain.
    const Case cases[] = {
        {"joined at both ends",
         {Seg(V3(0, 0, 0), V3(1, 0, 0)), Seg(V3(2, 0, 0), V3(1, 0, 0)), Seg(V3(0, 0, 0), V3(0, 1, 0))},
         {{V3(0, 1, 0), V3(0, 0, 0), V3(1, 0, 0), V3(2, 0, 0)}}},
        {"a closed triangle repeats its first point",
         {Seg(V3(0, 0, 0), V3(1, 0, 0)), Seg(V3(1, 0, 0), V3(0, 1, 0)), Seg(V3(0, 1, 0), V3(0, 0, 0))},
         {{V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 0)}}},
        {"two disjoint segments",
         {Seg(V3(0, 0, 0), V3(1, 0, 0)), Seg(V3(5, 0, 0), V3(6, 0, 0))},
         {{V3(0, 0, 0), V3(1, 0, 0)}, {V3(5, 0, 0), V3(6, 0, 0)}}},
        {"ends within 1e-5 meet",
         {Seg(V3(0, 0, 0), V3(1, 0, 0)), Seg(V3(1.000005f, 0, 0), V3(2, 0, 0))},
         {{V3(0, 0, 0), V3(1, 0, 0), V3(2, 0, 0)}}},
        {"ends 3e-5 apart do not",
         {Seg(V3(0, 0, 0), V3(1, 0, 0)), Seg(V3(1.00003f, 0, 0), V3(2, 0, 0))},
         {{V3(0, 0, 0), V3(1, 0, 0)}, {V3(1.00003f, 0, 0), V3(2, 0, 0)}}},
        {"the earliest segment wins at a fork",
         {Seg(V3(0, 0, 0), V3(1, 0, 0)), Seg(V3(5, 5, 5), V3(0, 0, 0)), Seg(V3(1, 0, 0), V3(1, 1, 0)),
          Seg(V3(1, 0, 0), V3(1, -1, 0))},
         {{V3(5, 5, 5), V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0)}, {V3(1, 0, 0), V3(1, -1, 0)}}},
        {"no segment", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Polylines out;
        chainSegments(c.segments, out);
        EXPECT_EQ(c.expected, out);
        // Holds the reference to the same hand-written results, since the random test relies on it
        // alone.
        EXPECT_EQ(chainByRescanning(c.segments), out);
    }
}

// Random segments between the points of a small grid, with end points moved
// by less than the tolerance: forks, loops, repeats and reversed segments,
// all chained as the rescanning does.
TEST(PolylineChaining, SameChainsAsRescanning)
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> coordinate(0, 4);
    std::uniform_real_distribution<float> jitter(-4e-6f, 4e-6f);
    // Few distinct grid points make shared ends common: 5 x values, 5 y values half a unit apart,
    // and z at 1 only when a 4 is drawn.
    auto point = [&] {
        return V3(coordinate(random) + jitter(random), coordinate(random) * 0.5f + jitter(random),
                  coordinate(random) > 3 ? 1.0f : 0.0f);
    };
    for (int run = 0; run < 50; ++run)
    {
        std::vector<Seg> segments;
        const int count = 1 + run * 4;
        for (int i = 0; i < count; ++i)
            segments.emplace_back(point(), point());
        // The list starts with a chain outside the grid, which must survive in front:
        // chainSegments appends to its output and does not clear it.
        Polylines out = {{V3(-1, -1, -1)}};
        chainSegments(segments, out);
        Polylines expected = {{V3(-1, -1, -1)}};
        const Polylines rescanned = chainByRescanning(segments);
        expected.insert(expected.end(), rescanned.begin(), rescanned.end());
        ASSERT_EQ(expected, out) << "run " << run;
    }
}

TEST(PolylineChaining, ShuffledLongPolyline)
{
    const int count = 10000;
    std::vector<V3> points;
    // Radius and height both grow with i, so only neighbouring points are joined by a segment and
    // no two points come within the joining tolerance.
    for (int i = 0; i <= count; ++i)
        points.emplace_back(std::cos(i * 0.01f) * (1 + i * 0.01f), std::sin(i * 0.01f) * (1 + i * 0.01f), i * 0.001f);
    std::vector<Seg> segments;
    std::mt19937 random(7);
    for (int i = 0; i < count; ++i)
    {
        if (random() % 2)
            segments.emplace_back(points[i], points[i + 1]);
        else
            segments.emplace_back(points[i + 1], points[i]);
    }
    std::shuffle(segments.begin(), segments.end(), random);

    Polylines out;
    chainSegments(segments, out);
    ASSERT_EQ(1u, out.size());
    std::vector<V3> line = out[0];
    ASSERT_EQ(points.size(), line.size());
    // Random flips and the shuffle leave the chain's direction open, so either one is accepted.
    if (!(line.front() == points.front()))
        std::reverse(line.begin(), line.end());
    EXPECT_EQ(points, line);
}
