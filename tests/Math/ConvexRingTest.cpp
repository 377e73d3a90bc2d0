/*
 * Exercises two separate pieces of plane geometry. Convexity is checked on a table of small rings
 * that covers both windings, a collinear point and a reflex corner in two positions. The
 * plane-basis rotation is checked on one normal worked by hand, then on 1000 seeded random ones,
 * by turning each normal with its own rotation and expecting +z.
 */
#include "Math/ConvexRing.h"
#include "Math/Quaternion.h"
#include "Math/Ring2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

TEST(ConvexRing, CollinearTurnsAreIgnoredAndReflexCornersFound)
{
    struct Case
    {
        const char* what;
        std::vector<V2> ring;
        bool convex;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"one point", {V2(0, 0)}, false},
        {"two points", {V2(0, 0), V2(1, 0)}, true},
        {"square", {V2(0, 0), V2(1, 0), V2(1, 1), V2(0, 1)}, true},
        {"square clockwise", {V2(0, 0), V2(0, 1), V2(1, 1), V2(1, 0)}, true},
        {"square with a mid-edge point", {V2(0, 0), V2(0.5f, 0), V2(1, 0), V2(1, 1), V2(0, 1)}, true},
        {"L shape", {V2(0, 0), V2(2, 0), V2(2, 1), V2(1, 1), V2(1, 2), V2(0, 2)}, false},
        // The reflex corner sits at the closing edge: the walk starts from
        // the last two points so that it is seen.
        {"reflex at the start", {V2(1, 1), V2(1, 2), V2(0, 2), V2(0, 0), V2(2, 0), V2(2, 1)}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(math::isConvexRing(c.ring, 1.1920929e-7f), c.convex) << c.what;
}

TEST(ConvexRing, PlaneBasisRotationLaysNormalsOntoZ)
{
    // A horizontal-ish normal: +y goes to +z, x to -x.
    const math::Quaternion up = math::computePlaneBasisRotation(V3(0, 1, 0));
    const V3 n = up.rotate(V3(0, 1, 0));
    const V3 x = up.rotate(V3(1, 0, 0));
    EXPECT_NEAR(n.x, 0.0f, 1e-6f);
    EXPECT_NEAR(n.y, 0.0f, 1e-6f);
    EXPECT_NEAR(n.z, 1.0f, 1e-6f);
    EXPECT_NEAR(x.x, -1.0f, 1e-6f);
    EXPECT_NEAR(x.y, 0.0f, 1e-6f);
    EXPECT_NEAR(x.z, 0.0f, 1e-6f);
    // Within 0.999 of +z nothing turns.
    EXPECT_EQ(math::computePlaneBasisRotation(V3(0, 0, 0.9995f)), math::Quaternion::IDENTITY);

    std::mt19937 rng(128);
    std::normal_distribution<float> g(0.0f, 1.0f);
    int checked = 0;
    while (checked < 1000)
    {
        const V3 normal = V3(g(rng), g(rng), g(rng)).normalized(1e-3f);
        // Normals this close to +z get the identity, so they keep their tilt: (0.04, 0, 0.9992)
        // would stay 0.04 off in x and fail the 1e-5 tolerance below. The zero vector has no
        // direction to turn.
        if (normal == V3(0, 0, 0) || std::abs(normal.z) >= 0.999f)
            continue;
        // Rejected samples are not counted, so the loop ends only after 1000 real checks.
        ++checked;
        const V3 turned = math::computePlaneBasisRotation(normal).rotate(normal);
        EXPECT_NEAR(turned.x, 0.0f, 1e-5f);
        EXPECT_NEAR(turned.y, 0.0f, 1e-5f);
        EXPECT_NEAR(turned.z, 1.0f, 1e-5f);
    }
}
} // namespace
