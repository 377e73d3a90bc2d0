/*
 * Pins the easing curves by identifier. Each lookup yields a function pointer, which is sampled at
 * 0, 0.5 and 1 against recorded values; other tests cover identifiers outside the table and
 * arguments or results outside 0 to 1.
 */
#include "Math/EasingCurves.h"

#include <gtest/gtest.h>

#include <cmath>

using math::easingCurve;

TEST(EasingCurves, ValuesAtStartMiddleAndEnd)
{
    // f(0), f(0.5), f(1) for every identifier. The curves keep their own
    // rounded constants for pi, hence 26 at 0.5 and 28, 29 at 1 are slightly off.
    struct Case
    {
        int32_t id;
        double atStart, atMiddle, atEnd;
    };
    // An end value of exactly 1 cannot be assumed: curve 16 stops at 0.99609375, which is 1 -
    // 2^-8, and curve 17 at 1 - 2^-9. Curves 21 and 22 leave the 0 to 1 range already at the
    // middle.
    const Case cases[] = {
        {0, 0, 0.70710677171312097, 0.99999999999999967},
        {1, 3.3306690738754696e-16, 0.29289322828687903, 1},
        {2, 1.6653345369377348e-16, 0.5, 0.99999999999999978},
        {3, 0, 0.25, 1},
        {4, 0, 0.75, 1},
        {5, 0, 0.5, 1},
        {6, 0, 0.125, 1},
        {7, 0, 0.875, 1},
        {8, 0, 0.5, 1},
        {9, 0, 0.0625, 1},
        {10, 0, 0.9375, 1},
        {11, 0, 0.5, 1},
        {12, 0, 0.03125, 1},
        {13, 0, 0.96875, 1},
        {14, 0, 0.5, 1},
        {15, 0, 0.058823529411764705, 1},
        {16, 0, 0.9375, 0.99609375},
        {17, 0, 0.5, 0.998046875},
        {18, 0, 0.29289321881345243, 1},
        {19, 0, 0.70710678118654757, 1},
        {20, 0, 0.5, 1},
        {21, 0, -0.087697500000000039, 0.99999999999999978},
        {22, 2.2204460492503131e-16, 1.0876975, 1},
        {23, 0, 0.5, 1},
        {24, 0, 0.044194173914667387, 1},
        {25, 0, 0.95580582626634891, 1},
        {26, 0, 0.50000000136531031, 1},
        {27, 0, 0.088388347507528039, 1},
        {28, 0, 0.91161165221089113, 0.99999999995022304},
        {29, 0, 0.5, 0.99999999980089227},
    };
    static_assert(sizeof(cases) / sizeof(cases[0]) == 30, "every curve");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        const math::EasingFunction f = easingCurve(c.id);
        // Stops the test here, since the next lines call through the pointer.
        ASSERT_NE(f, nullptr);
        // Tight enough to hold the recorded deviations in place: curve 28 misses 1 by about 5e-11,
        // far more than 1e-14.
        EXPECT_NEAR(f(0.0), c.atStart, 1e-14);
        EXPECT_NEAR(f(0.5), c.atMiddle, 1e-14);
        EXPECT_NEAR(f(1.0), c.atEnd, 1e-14);
    }
}

TEST(EasingCurves, UnknownIdentifiersAndStableTable)
{
    EXPECT_EQ(easingCurve(-1), nullptr);
    // The identifiers run from 0 to 29, so 30 is the first one past the table.
    EXPECT_EQ(easingCurve(30), nullptr);
    EXPECT_EQ(easingCurve(math::eEasingCurveInOutCubic), easingCurve(8));
    EXPECT_NE(easingCurve(7), easingCurve(8));
}

TEST(EasingCurves, NothingIsClamped)
{
    EXPECT_LT(easingCurve(math::eEasingCurveInBack)(0.1), 0.0);
    EXPECT_GT(easingCurve(math::eEasingCurveOutBack)(0.7), 1.0);
    // Outside 0 to 1 these two curves give not-a-number, so a caller that may overshoot has to
    // limit the argument itself.
    EXPECT_TRUE(std::isnan(easingCurve(math::eEasingCurveInCirc)(1.5)));
    EXPECT_TRUE(std::isnan(easingCurve(math::eEasingCurveOutCirc)(-0.5)));
    // The in-out elastic curve switches to its middle branch at 0.45.
    EXPECT_NEAR(easingCurve(math::eEasingCurveInOutElastic)(0.45),
                0.5 + 0.75 * std::sin(0.45 * 3.1415926545 * 4), 1e-15);
}
