#include "Math/TriTriIntersectionTest3d.h"
#include "Math/TriTriOverlapTest2d.h"
#include "Math/TriTriOverlapTest3d.h"

#include "Oracle/RandomTriangles.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/intersections.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <vector>

// The triangle tests against CGAL's exact-predicate implementations on random
// non-degenerate pairs with small integer coordinates, where every answer is exact.
namespace
{
using namespace trianglefixtures;
using Epick = CGAL::Exact_predicates_inexact_constructions_kernel;
using Epeck = CGAL::Exact_predicates_exact_constructions_kernel;

constexpr int kPairs = 1000000;
// CGAL's exact constructions are slow under the sanitizers; the segments of this
// many intersecting pairs are compared.
constexpr int kSegments = 20000;

int rangeFor(int i)
{
    return i % 2 == 0 ? 3 : 25;
}

Epick::Triangle_2 toCgal(const Triangle2& t)
{
    return {{t[0][0], t[0][1]}, {t[1][0], t[1][1]}, {t[2][0], t[2][1]}};
}

template <class Kernel>
typename Kernel::Triangle_3 toCgal3(const Triangle3& t)
{
    using P = typename Kernel::Point_3;
    return {P(t[0][0], t[0][1], t[0][2]), P(t[1][0], t[1][1], t[1][2]), P(t[2][0], t[2][1], t[2][2])};
}

struct Intersection
{
    int result = 0;
    int coplanar = 0;
    Point3 source{};
    Point3 target{};
};

Intersection intersect(const Triangle3& a, const Triangle3& b)
{
    Intersection out;
    out.result = math::triTriIntersectionTest3d(a[0].data(), a[1].data(), a[2].data(), b[0].data(), b[1].data(),
                                                b[2].data(), &out.coplanar, out.source.data(), out.target.data());
    return out;
}

// The end points are constructed by interpolating along an edge, so their rounding
// error grows with the edge lengths, not with the size of the result: "relative"
// is taken against the largest input coordinate (at least 1).
double coordinateScale(const Triangle3& a, const Triangle3& b)
{
    double scale = 1.0;
    for (const Triangle3* t : {&a, &b})
    {
        for (const Point3& p : *t)
        {
            for (double c : p)
            {
                scale = std::max(scale, std::abs(c));
            }
        }
    }
    return scale;
}

bool near(const Point3& x, const Point3& y, double scale)
{
    for (int i = 0; i < 3; ++i)
    {
        if (!(std::abs(x[i] - y[i]) <= 1e-12 * scale))
        {
            return false;
        }
    }
    return true;
}

// The lazy kernel's quick approximation of a constructed point can be wider than
// the tolerance; the exact value is computed (slowly) only when it does not settle
// the comparison.
Point3 toPoint(const Epeck::Point_3& p, bool exact)
{
    if (exact)
    {
        return {CGAL::to_double(CGAL::exact(p.x())), CGAL::to_double(CGAL::exact(p.y())),
                CGAL::to_double(CGAL::exact(p.z()))};
    }
    return {CGAL::to_double(p.x()), CGAL::to_double(p.y()), CGAL::to_double(p.z())};
}

// CGAL's exact intersection of two non-coplanar triangles is a point or a segment;
// the segment found must be the same, its ends in either order.
::testing::AssertionResult sameSegment(const Triangle3& a, const Triangle3& b, const Intersection& ours)
{
    const auto cgalResult = CGAL::intersection(toCgal3<Epeck>(a), toCgal3<Epeck>(b));
    if (!cgalResult)
    {
        return ::testing::AssertionFailure() << "CGAL finds no intersection";
    }
    const double scale = coordinateScale(a, b);
    Point3 from;
    Point3 to;
    for (const bool exactly : {false, true})
    {
        if (const Epeck::Point_3* p = boost::get<Epeck::Point_3>(&*cgalResult))
        {
            from = to = toPoint(*p, exactly);
        }
        else if (const Epeck::Segment_3* s = boost::get<Epeck::Segment_3>(&*cgalResult))
        {
            from = toPoint(s->source(), exactly);
            to = toPoint(s->target(), exactly);
        }
        else
        {
            return ::testing::AssertionFailure() << "CGAL finds an area";
        }
        if ((near(ours.source, from, scale) && near(ours.target, to, scale)) ||
            (near(ours.source, to, scale) && near(ours.target, from, scale)))
        {
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << std::setprecision(17) << "segment (" << ours.source[0] << ", "
                                         << ours.source[1] << ", " << ours.source[2] << ") - (" << ours.target[0]
                                         << ", " << ours.target[1] << ", " << ours.target[2] << ") differs from CGAL's ("
                                         << from[0] << ", " << from[1] << ", " << from[2] << ") - (" << to[0] << ", "
                                         << to[1] << ", " << to[2] << ")";
}

template <class Tri>
std::string describe(const Tri& a, const Tri& b)
{
    std::string text;
    for (const Tri* t : {&a, &b})
    {
        text += "(";
        for (const auto& p : *t)
        {
            text += " (";
            for (double c : p)
            {
                text += " " + std::to_string(int(c));
            }
            text += " )";
        }
        text += " ) ";
    }
    return text;
}

TEST(CgalOracle, PlanarPairs)
{
    RandomTriangles random(21);
    int overlapping = 0;
    for (int i = 0; i < kPairs; ++i)
    {
        const Triangle2 a = random.triangle2(rangeFor(i));
        const Triangle2 b = random.triangle2(rangeFor(i));
        const int expected = CGAL::do_intersect(toCgal(a), toCgal(b)) ? 1 : 0;
        const int ours =
            math::triTriOverlapTest2d(a[0].data(), a[1].data(), a[2].data(), b[0].data(), b[1].data(), b[2].data());
        ASSERT_EQ(ours, expected) << describe(a, b);
        overlapping += expected;
    }
    // Both answers must be well represented for the comparison to mean anything.
    EXPECT_GT(overlapping, kPairs / 10);
    EXPECT_LT(overlapping, kPairs - kPairs / 10);
}

// The overlap test and the intersection test against CGAL's answer; for pairs that
// intersect across their planes, the intersection segment against CGAL's exact one.
void checkPairsInSpace(bool coplanar, std::uint32_t seed)
{
    RandomTriangles random(seed);
    int overlapping = 0;
    int segments = 0;
    for (int i = 0; i < kPairs; ++i)
    {
        Triangle3 a;
        Triangle3 b;
        if (coplanar)
        {
            random.coplanarPair(rangeFor(i), a, b);
        }
        else
        {
            a = random.triangle3(rangeFor(i));
            b = random.triangle3(rangeFor(i));
        }
        const int expected = CGAL::do_intersect(toCgal3<Epick>(a), toCgal3<Epick>(b)) ? 1 : 0;
        const int overlap =
            math::triTriOverlapTest3d(a[0].data(), a[1].data(), a[2].data(), b[0].data(), b[1].data(), b[2].data());
        ASSERT_EQ(overlap, expected) << describe(a, b);
        const Intersection ours = intersect(a, b);
        ASSERT_EQ(ours.result, expected) << describe(a, b);
        overlapping += expected;
        if (coplanar)
        {
            ASSERT_EQ(ours.coplanar, 1) << describe(a, b);
        }
        else if (ours.result == 1 && ours.coplanar == 0 && segments < kSegments)
        {
            ASSERT_TRUE(sameSegment(a, b, ours)) << describe(a, b);
            ++segments;
        }
    }
    EXPECT_GT(overlapping, kPairs / 20);
    EXPECT_LT(overlapping, kPairs - kPairs / 20);
    if (!coplanar)
    {
        EXPECT_EQ(segments, kSegments);
    }
}

TEST(CgalOracle, PairsInSpace)
{
    checkPairsInSpace(false, 22);
}

TEST(CgalOracle, CoplanarPairsInSpace)
{
    checkPairsInSpace(true, 23);
}
} // namespace
