/*
 * Feeds random triangle pairs to four triangle-pair tests and expects one answer whatever the
 * vertex order and the argument order. Small adapters give the tests a common int-returning
 * signature, and sameInAllOrders takes such an adapter and compares every reordered call with the
 * first. The planar, spatial and coplanar cases differ in how a pair is drawn and in which
 * adapters it goes through.
 */
#include "Math/CoplanarTriTri3d.h"
#include "Math/TriTriIntersectionTest3d.h"
#include "Math/TriTriOverlapTest2d.h"
#include "Math/TriTriOverlapTest3d.h"

#include "Oracle/RandomTriangles.h"

#include <gtest/gtest.h>

#include <string>

namespace vertex_order_test
{
// For non-degenerate triangles the answer must not depend on where either
// triangle starts, on its orientation, or on which triangle comes first: all 36
// vertex orders of a pair and their exchange must agree.
namespace
{
using namespace trianglefixtures;

constexpr int kPairs = 100000;

// The answer for the pair as given is the reference, not a known truth, so a test that is wrong in
// the same way for every order still passes. The first disagreement ends the search.
template <class Tri, class Test>
::testing::AssertionResult sameInAllOrders(const Tri& a, const Tri& b, Test test)
{
    const int expected = test(a, b);
    for (const auto& orderA : kVertexOrders)
    {
        for (const auto& orderB : kVertexOrders)
        {
            const Tri a2 = reordered(a, orderA);
            const Tri b2 = reordered(b, orderB);
            if (test(a2, b2) != expected || test(b2, a2) != expected)
            {
                return ::testing::AssertionFailure() << "answer " << expected << " changes with the vertex order";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

int overlap2d(const Triangle2& a, const Triangle2& b)
{
    return math::triTriOverlapTest2d(a[0].data(), a[1].data(), a[2].data(), b[0].data(), b[1].data(), b[2].data());
}

int overlap3d(const Triangle3& a, const Triangle3& b)
{
    return math::triTriOverlapTest3d(a[0].data(), a[1].data(), a[2].data(), b[0].data(), b[1].data(), b[2].data());
}

// The intersection test's answer, with its coplanar flag as a second digit.
int intersect3d(const Triangle3& a, const Triangle3& b)
{
    int coplanar = 0;
    double source[3];
    double target[3];
    const int result = math::triTriIntersectionTest3d(a[0].data(), a[1].data(), a[2].data(), b[0].data(),
                                                      b[1].data(), b[2].data(), &coplanar, source, target);
    // Folding both values into one int lets sameInAllOrders compare them at once: result 1 with
    // the flag set gives 11, without it 1. The points in source and target are left out of the
    // comparison.
    return result + 10 * coplanar;
}

// The coplanar test with the first triangle's own normal, as its callers pass it.
int coplanar3d(const Triangle3& a, const Triangle3& b)
{
    double n[3];
    const Point3 u = {a[1][0] - a[0][0], a[1][1] - a[0][1], a[1][2] - a[0][2]};
    const Point3 v = {a[2][0] - a[0][0], a[2][1] - a[0][1], a[2][2] - a[0][2]};
    // The normal comes from whichever triangle is passed first, so the exchanged call uses the
    // other triangle's. Swapping two vertices flips it: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1),
    // and with the last two swapped (0,0,-1). The answer must survive both.
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
    return math::coplanarTriTri3d(a[0].data(), a[1].data(), a[2].data(), b[0].data(), b[1].data(), b[2].data(), n,
                                  nullptr);
}

// Even pairs get 3 and odd pairs 25. Both triangles of a pair use the same i and so the same
// range.
int rangeFor(int i)
{
    return i % 2 == 0 ? 3 : 25;
}

TEST(VertexOrder, Planar)
{
    RandomTriangles random(11);
    for (int i = 0; i < kPairs; ++i)
    {
        const Triangle2 a = random.triangle2(rangeFor(i));
        const Triangle2 b = random.triangle2(rangeFor(i));
        ASSERT_TRUE(sameInAllOrders(a, b, overlap2d)) << "pair " << i;
    }
}

TEST(VertexOrder, InSpace)
{
    RandomTriangles random(12);
    for (int i = 0; i < kPairs; ++i)
    {
        const Triangle3 a = random.triangle3(rangeFor(i));
        const Triangle3 b = random.triangle3(rangeFor(i));
        ASSERT_TRUE(sameInAllOrders(a, b, overlap3d)) << "pair " << i;
        ASSERT_TRUE(sameInAllOrders(a, b, intersect3d)) << "pair " << i;
    }
}

TEST(VertexOrder, Coplanar)
{
    RandomTriangles random(13);
    for (int i = 0; i < kPairs; ++i)
    {
        Triangle3 a;
        Triangle3 b;
        random.coplanarPair(rangeFor(i), a, b);
        ASSERT_TRUE(sameInAllOrders(a, b, overlap3d)) << "pair " << i;
        ASSERT_TRUE(sameInAllOrders(a, b, intersect3d)) << "pair " << i;
        ASSERT_TRUE(sameInAllOrders(a, b, coplanar3d)) << "pair " << i;
    }
}
} // namespace
} // namespace vertex_order_test
