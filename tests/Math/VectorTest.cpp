/*
 * Pins down the exact results of the vector types and scalar helpers, above all at the edges:
 * division by zero, vectors too short to normalize, signed zeros, NaN and degenerate bases. Most
 * expected values are small hand-computed cases. Where the sign of a zero matters, results go
 * through a table and a bitwise comparison, which relies on the layout test's proof that the type
 * has no padding. The tests share only constants and that helper, so they can run in any order;
 * the logging test alone changes global state, and it resets the sink before it ends.
 */
#include "Math/Constants.h"
#include "Math/MathFunctions.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"
#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

using math::Vector2;
using math::Vector3;
using math::Vector4;
using V3 = Vector3<float>;

namespace
{
constexpr float kEps = 1.1920929e-7f;
// Division by zero uses this value in place of the infinite reciprocal, so it appears as an
// expected result in the float and the double tests alike.
constexpr float kFltMax = 3.4028235e38f;

// A NaN would match here if its bits are the same, unlike with ==. Any padding in V3 would make
// the comparison unreliable.
void expectBits(const V3& actual, const V3& expected, const char* what)
{
    // Bitwise, so that -0 and +0 and infinities are told apart.
    EXPECT_EQ(std::memcmp(&actual, &expected, sizeof(V3)), 0)
        << what << ": got " << actual.toString() << " expected " << expected.toString();
}
} // namespace

TEST(Vector, LayoutHasNoGaps)
{
    // Without gaps, an array of vectors can be read as one flat run of floats, which the loop
    // below does by walking from the first point into the second.
    static_assert(sizeof(Vector2<float>) == 2 * sizeof(float), "Vector2 layout");
    static_assert(sizeof(V3) == 3 * sizeof(float), "Vector3 layout");
    static_assert(sizeof(Vector3<double>) == 3 * sizeof(double), "Vector3<double> layout");
    static_assert(sizeof(Vector4<float>) == 4 * sizeof(float), "Vector4 layout");
    static_assert(std::is_trivially_copyable<V3>::value, "plain value");
    static_assert(std::is_standard_layout<V3>::value, "plain value");
    const V3 points[2] = {V3(1, 2, 3), V3(4, 5, 6)};
    const float* flat = points[0].data();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(flat[i], float(i + 1));
    EXPECT_EQ(V3::byteSize(), 12u);
}

TEST(Vector, EdgeRulesTable)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        V3 actual;
        V3 expected;
    };
    // Calls that change their operand have to run before the table is built, because each Case
    // holds copies of the vectors. Here the divisor's reciprocal becomes kFltMax and each
    // component is multiplied by it: 1 gives kFltMax, 0 stays 0 and -2 overflows to -inf. The
    // binary operator differs: it sets every component to kFltMax whatever the operand was.
    V3 divAssign(1, 0, -2);
    divAssign /= 0.0f;
    V3 normalizeZero(0, 0, 0);
    const float zeroLength = normalizeZero.normalize(kEps);
    // The length 0.5 is below the eps of 1, so the vector becomes +z and the call returns 1, not
    // 0.5. The const normalized() gives the zero vector for short input instead, and a length
    // equal to eps still counts as short.
    V3 normalizeShort(0.5f, 0, 0);
    const float shortLength = normalizeShort.normalize(1.0f);
    V3 floored(1, 5, -1);
    floored.makeFloor(V3(2, 3, -4));
    V3 ceiled(1, 5, -1);
    ceiled.makeCeil(V3(2, 3, -4));
    V3 u, v;
    V3::makeBasis(u, v, V3(0, 0, 1));
    V3 un, vn;
    V3 tiny(0, 0, 1e-9f);
    V3::makeBasisNormalizing(un, vn, tiny);

    const Case cases[] = {
        {"divide by zero replaces", V3(1, 2, 3) / 0.0f, V3(kFltMax, kFltMax, kFltMax)},
        {"divide-assign by zero scales", divAssign, V3(kFltMax, 0, -inf)},
        {"divide multiplies by the reciprocal", V3(2, 4, 8) / 2.0f, V3(1, 2, 4)},
        {"normalized zero", V3(0, 0, 0).normalized(kEps), V3(0, 0, 0)},
        {"normalize zero falls back to z", normalizeZero, V3(0, 0, 1)},
        {"normalize below eps falls back to z", normalizeShort, V3(0, 0, 1)},
        {"normalized is strict", V3(0.5f, 0, 0).normalized(0.5f), V3(0, 0, 0)},
        {"normalized", V3(3, 0, 4).normalized(kEps), V3(0.6f, 0, 0.8f)},
        {"sign keeps the sign bit", V3(-0.0f, 0.0f, -3.0f).sign(), V3(-1, 1, -1)},
        {"clamp", V3(5, -5, 0).clamp(V3(0, 0, 0), V3(1, 1, 1)), V3(1, 0, 0)},
        {"clamp: hi wins over lo", V3(0, 0, 0).clamp(V3(2, 2, 2), V3(1, 1, 1)), V3(1, 1, 1)},
        {"unary minus of zero", -V3(0, 1, 0), V3(-0.0f, -1, -0.0f)},
        {"makeFloor", floored, V3(1, 3, -4)},
        {"makeCeil", ceiled, V3(2, 5, -1)},
        {"cross is right-handed", V3(1, 0, 0).cross(V3(0, 1, 0)), V3(0, 0, 1)},
        {"unitCross of parallel vectors", V3(1, 0, 0).unitCross(V3(2, 0, 0)), V3(0, 0, 1)},
        {"makeBasis u of +z", u, V3(-1, 0, 0)},
        {"makeBasis v of +z", v, V3(0, -1, 0)},
        {"makeBasisNormalizing of a tiny normal", un, V3(-1, 0, 0)},
        {"makeBasisNormalizing replaces the normal", tiny, V3(0, 0, 1)},
    };
    for (const Case& c : cases)
        expectBits(c.actual, c.expected, c.what);
    EXPECT_EQ(zeroLength, 1.0f);
    EXPECT_EQ(shortLength, 1.0f);
    V3 five(3, 4, 0);
    EXPECT_EQ(five.normalize(kEps), 5.0f);
}

TEST(Vector, AnglesAndDirections)
{
    // A zero vector has no direction; its dot product is 0, so the angle comes out as acos(0), a
    // right angle.
    EXPECT_FLOAT_EQ(V3(1, 0, 0).angle(V3(0, 0, 0)), 1.5707964f);
    EXPECT_FLOAT_EQ(V3(1, 0, 0).angle(V3(-2, 0, 0)), math::Constants<float>::PI);
    // Parallel vectors: the unit dot product may round above 1; the clamp
    // keeps acos from returning NaN.
    int roundedAbove = 0;
    for (int i = 1; i < 2000; ++i)
    {
        const V3 a(0.001f * i, 0.37f, -0.0031f * i);
        const V3 an = a.normalized(kEps);
        // Counts the inputs whose unit vector has a dot product with itself above 1. The check
        // after the loop needs at least one, otherwise the loop could pass without ever needing
        // the clamp.
        roundedAbove += an.dot(an) > 1.0f ? 1 : 0;
        const float angle = a.angle(a * 3.0f);
        ASSERT_FALSE(std::isnan(angle)) << i;
        // acos is steep near 1, so the bound can't be much tighter: a dot product only 6e-8 below
        // 1 already gives an angle of about 3.5e-4.
        EXPECT_LT(angle, 1e-3f) << i;
    }
    EXPECT_GT(roundedAbove, 0);
    // The third argument decides the sign: x cross y is +z, so the angle is positive about +z and
    // negative about -z.
    EXPECT_FLOAT_EQ(V3(1, 0, 0).signedAngle(V3(0, 1, 0), V3(0, 0, 1)), math::Constants<float>::HALF_PI);
    EXPECT_FLOAT_EQ(V3(1, 0, 0).signedAngle(V3(0, 1, 0), V3(0, 0, -1)), -math::Constants<float>::HALF_PI);
    EXPECT_TRUE(V3(0, 1, 0).isSameDirection(V3(0, 1, 0)));
    EXPECT_FALSE(V3(0, 1, 0).isSameDirection(V3(0, -1, 0)));
    // Sums the absolute products, 1 + 2 + 3 = 6. The absolute value of the plain dot product would
    // be |-1 + 2 - 3| = 2.
    EXPECT_FLOAT_EQ(V3(1, -2, 3).absDot(V3(-1, -1, -1)), 6.0f);
    const V3 w(1, 2, 3.5f);
    EXPECT_EQ(w.orthogonal().dot(w), 0.0f);
}

TEST(Vector, ComparisonsIncludingNaN)
{
    // The order is lexicographic: y counts only when x is equal, and z only when both are.
    EXPECT_TRUE(V3(1, 2, 3) < V3(1, 2, 4));
    EXPECT_TRUE(V3(1, 2, 3) < V3(1, 3, 0));
    EXPECT_TRUE(V3(0, 9, 9) < V3(1, 0, 0));
    EXPECT_FALSE(V3(1, 2, 4) < V3(1, 2, 3));
    EXPECT_TRUE(V3(1, 2, 3) <= V3(1, 2, 3));
    EXPECT_FALSE(V3(1, 2, 3) > V3(1, 2, 3));
    EXPECT_TRUE(V3(1, 2, 3) >= V3(1, 2, 3));
    EXPECT_TRUE(V3(2, 0, 0) > V3(1, 5, 5));

    // With NaN, > and >= give true, as the negations of <= and <, whereas the same operators on
    // plain floats would give false.
    const V3 nan(std::numeric_limits<float>::quiet_NaN(), 0, 0);
    const V3 v(1, 0, 0);
    EXPECT_FALSE(v < nan);
    EXPECT_FALSE(v <= nan);
    EXPECT_FALSE(v == nan);
    EXPECT_TRUE(v != nan);
    EXPECT_TRUE(v > nan);
    EXPECT_TRUE(v >= nan);
    EXPECT_FALSE(V3::INVALID == V3::INVALID);

    // The tolerance is inclusive: a difference of exactly 0.5 passes with 0.5.
    EXPECT_TRUE(V3(1, 1, 1).equals(V3(1.5f, 1, 1), 0.5f));
    EXPECT_FALSE(V3(1, 1, 1).equals(V3(1.5f, 1, 1), 0.4f));
}

TEST(Vector, BoundsBarycentricAndOrthonormal)
{
    const V3 one[1] = {V3(1, -2, 3)};
    V3 lo, hi;
    V3::computeBounds(1, one, lo, hi);
    EXPECT_EQ(lo, one[0]);
    EXPECT_EQ(hi, one[0]);
    const V3 many[3] = {V3(0, 5, 1), V3(2, -1, 1), V3(-3, 0, 7)};
    // lo and hi still hold the previous result, whose y is -2. Getting -1 for lo.y shows that old
    // bounds are overwritten, not merged.
    V3::computeBounds(3, many, lo, hi);
    EXPECT_EQ(lo, V3(-3, -1, 1));
    EXPECT_EQ(hi, V3(2, 5, 7));

    Vector4<float> weights(9, 9, 9, 9);
    EXPECT_TRUE(V3(0.25f, 0.25f, 0.25f).barycentric(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 0), weights, kEps));
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(weights[i], 0.25f) << i;
    // The weight of each corner, not a permutation: a point at b weighs b only.
    EXPECT_TRUE(V3(0, 1, 0).barycentric(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 0), weights, kEps));
    EXPECT_EQ(weights, Vector4<float>(0, 1, 0, 0));
    // All four corners lie in the plane z = 0, so the tetrahedron has no volume; the call returns
    // false and clears the weights left by the previous call.
    EXPECT_FALSE(V3(0.25f, 0.25f, 0).barycentric(V3(1, 0, 0), V3(0, 1, 0), V3(1, 1, 0), V3(0, 0, 0), weights, kEps));
    EXPECT_EQ(weights, Vector4<float>(0, 0, 0, 0));

    // Each axis loses its parts along the earlier ones before it is normalized: b drops its x to
    // become (0,3,0), and c drops x and y to become (0,0,5).
    V3 a(2, 0, 0), b(1, 3, 0), c(1, 1, 5);
    V3::orthonormalize(a, b, c);
    EXPECT_TRUE(a.equals(V3(1, 0, 0), 1e-6f));
    EXPECT_TRUE(b.equals(V3(0, 1, 0), 1e-6f));
    EXPECT_TRUE(c.equals(V3(0, 0, 1), 1e-6f));
    V3 axes[3] = {V3(1, 0, 0), V3(2, 0, 0), V3(0, 0, 3)};
    V3::orthonormalize(axes);
    EXPECT_EQ(axes[1], V3(0, 0, 1)); // a degenerate axis falls back to +z
}

TEST(Vector, DoubleInstantiationFollowsTheSameRules)
{
    using D3 = Vector3<double>;
    const D3 byZero = D3(1, 2, 3) / 0.0;
    // The double version also uses the largest float here, not DBL_MAX, although its MAX constant
    // is DBL_MAX.
    EXPECT_EQ(byZero, D3(double(kFltMax)));
    D3 zero(0, 0, 0);
    EXPECT_EQ(zero.normalize(1e-7), 1.0);
    EXPECT_EQ(zero, D3::UNIT_Z);
    EXPECT_EQ(D3::MAX.x, DBL_MAX);
    EXPECT_EQ(V3::MAX.x, FLT_MAX);
    EXPECT_TRUE(std::isnan(D3::INVALID.z));
    EXPECT_EQ(D3(1, 2, 3).cross(D3(4, 5, 6)), D3(-3, 6, -3));
}

TEST(Vector, Vector2FollowsTheSameConventions)
{
    using V2 = Vector2<float>;
    EXPECT_EQ(V2(1, 2) / 0.0f, V2(kFltMax, kFltMax));
    V2 v(1, -2);
    v /= 0.0f;
    EXPECT_EQ(v, V2(kFltMax, -std::numeric_limits<float>::infinity()));
    EXPECT_EQ(V2(3, 4).length(), 5.0f);
    EXPECT_EQ(V2(3, 4).normalized(kEps), V2(0.6f, 0.8f));
    EXPECT_EQ(V2(0, 0).normalized(kEps), V2(0, 0));
    EXPECT_EQ(V2(1, 0).cross(V2(0, 1)), 1.0f);
    EXPECT_EQ(V3(V2(1, 2), 3).xz(), V2(1, 3));
}

TEST(Vector, FreeFunctions)
{
    // With [0,2] as the first interval, the result is the shift that makes it just touch the
    // second: -1 moves its end to 1, where [1,5] starts, and in the next case +1 moves its start
    // to 1, where [-1,1] ends.
    EXPECT_EQ(math::separationShift(0, 2, 1, 5), -1.0f);
    EXPECT_EQ(math::separationShift(0, 2, -1, 1), 1.0f);
    EXPECT_EQ(math::separationShift(0, 2, 3, 5), 1.0f); // tie: c - b
    EXPECT_EQ(math::sign(-0.0f), -1);
    EXPECT_EQ(math::sign(0.0f), 1);
    EXPECT_EQ(math::sign(-4.0), -1);
    EXPECT_EQ(math::clamp(5, 0, 3), 3);
    // With crossed limits the upper one wins, as in the vector clamp.
    EXPECT_EQ(math::clamp(1, 2, 0), 0);
    // The angles lie 0.2 apart across zero, so the midpoint on the shorter arc is 0; a plain
    // average would give PI.
    EXPECT_NEAR(math::lerpAngle(0.1f, 2 * math::Constants<float>::PI - 0.1f, 0.5f), 0.0f, 1e-6f);
    EXPECT_NEAR(math::lerpAngle(0.0f, 1.0f, 0.5f), 0.5f, 1e-7f);
    EXPECT_DOUBLE_EQ(math::Constants<double>::PI, 4.0 * std::atan(1.0));
    EXPECT_FLOAT_EQ(math::Constants<float>::RAD_TO_DEG * math::Constants<float>::DEG_TO_RAD, 1.0f);
    EXPECT_DOUBLE_EQ(math::Constants<double>::INV_LN10 * std::log(10.0), 1.0);
}

TEST(Vector, TextAndLog)
{
    EXPECT_EQ(V3(1, -2.5f, 0).toString(), "(1.000000000,-2.500000000,0.000000000)");
    // Being static, these can be used by the lambda without a capture.
    static std::string logged;
    static int level = -1;
    utilities::setLogSink([](int32_t l, const char*, int32_t, const std::string& text) {
        logged = text;
        level = l;
    });
    V3(1, 2, 3).print("position");
    utilities::setLogSink(nullptr);
    EXPECT_EQ(level, eLogLevelInfo);
    EXPECT_EQ(logged, "position (1.000000000,2.000000000,3.000000000)\n");
    // The longest value still prints whole.
    EXPECT_EQ(Vector3<double>::MAX.toString().size(), 3 * (309 + 10) + 4u);
}
