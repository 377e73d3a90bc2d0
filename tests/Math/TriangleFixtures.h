#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>

// Triangles as the tests of the triangle routines write them: points are arrays of
// doubles whose data() is what the routines take.
namespace trianglefixtures
{
template <std::size_t N>
using Point = std::array<double, N>;
template <std::size_t N>
using Triangle = std::array<Point<N>, 3>;
using Point2 = Point<2>;
using Point3 = Point<3>;
using Triangle2 = Triangle<2>;
using Triangle3 = Triangle<3>;

template <std::size_t N>
Triangle<N> reversed(const Triangle<N>& t)
{
    return {t[0], t[2], t[1]};
}

// The triangle's vertices in the order given by `order` (indices into t): one of
// the six vertex orders, three of them rotations and three reflections.
template <std::size_t N>
Triangle<N> reordered(const Triangle<N>& t, const std::array<int, 3>& order)
{
    return {t[order[0]], t[order[1]], t[order[2]]};
}

constexpr std::array<std::array<int, 3>, 6> kVertexOrders = {
    {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}}};

template <std::size_t N>
Triangle<N> shifted(Triangle<N> t, const Point<N>& by)
{
    for (Point<N>& p : t)
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            p[i] += by[i];
        }
    }
    return t;
}

// Every coordinate multiplied by `factor` (one rounded product each).
template <std::size_t N>
Triangle<N> scaled(Triangle<N> t, double factor)
{
    for (Point<N>& p : t)
    {
        for (double& c : p)
        {
            c *= factor;
        }
    }
    return t;
}
// Checks test(a, b) == expected with either triangle reversed and with the two
// triangles exchanged: eight calls for one case of a table.
template <std::size_t N, class Test>
void expectInEveryOrientation(Test test, const Triangle<N>& a, const Triangle<N>& b, int expected,
                              const std::string& what)
{
    for (const Triangle<N>& first : {a, reversed(a)})
    {
        for (const Triangle<N>& second : {b, reversed(b)})
        {
            EXPECT_EQ(test(first, second), expected) << what;
            EXPECT_EQ(test(second, first), expected) << what << " (exchanged)";
        }
    }
}
} // namespace trianglefixtures
