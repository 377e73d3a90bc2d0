#pragma once

#include <type_traits>

// Internal to the triangle tests in space: the arithmetic, the plane distances and
// the two vertex orderings that triTriOverlapTest3d and triTriIntersectionTest3d
// share. Only the last step differs between the two (an overlap check or the
// construction of the intersection segment), so it is passed in.
//
// The tests compare computed doubles with exact zero, so the composition of every
// operation below is part of their results: each product and sum is rounded on its
// own (the library is compiled with -ffp-contract=off), a cross product component
// is a difference of two products, and a dot product adds the x and y products
// first, then the z product.

namespace math
{
namespace tritri
{
inline void subtract(const double* a, const double* b, double* out)
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

inline void cross(const double* u, const double* v, double* out)
{
    out[0] = u[1] * v[2] - u[2] * v[1];
    out[1] = u[2] * v[0] - u[0] * v[2];
    out[2] = u[0] * v[1] - u[1] * v[0];
}

inline double dot(const double* u, const double* v)
{
    return (u[0] * v[0] + u[1] * v[1]) + u[2] * v[2];
}

// (a - b) . n
inline double dotOfDifference(const double* a, const double* b, const double* n)
{
    double d[3];
    subtract(a, b, d);
    return dot(d, n);
}

// (a - c) x (b - c)
inline void crossOfDifferences(const double* a, const double* b, const double* c, double* out)
{
    double u[3];
    double v[3];
    subtract(a, c, u);
    subtract(b, c, v);
    cross(u, v, out);
}

// Both triangles' planes and each triangle's vertex distances from the other
// plane. Normals are not normalised: a distance is scaled by its normal's length
// and only its sign is used.
struct Planes
{
    double n1[3];
    double n2[3];
    double dp1, dq1, dr1;
    double dp2, dq2, dr2;
};

// Both rejections test the products as computed: one that underflows to zero does
// not reject, one that overflows does, and NaN never does.
inline bool strictlyOneSide(double dp, double dq, double dr)
{
    return dp * dq > 0.0 && dp * dr > 0.0;
}

// Fills `planes`; returns false when one triangle lies strictly on one side of the
// other's plane, in which case the pair is disjoint. The first triangle's plane is
// formed only when the second plane does not already separate them.
inline bool computePlanes(const double* p1, const double* q1, const double* r1,
                          const double* p2, const double* q2, const double* r2, Planes& planes)
{
    // The second plane from the edges at r2, the distances measured from r2.
    crossOfDifferences(p2, q2, r2, planes.n2);
    planes.dp1 = dotOfDifference(p1, r2, planes.n2);
    planes.dq1 = dotOfDifference(q1, r2, planes.n2);
    planes.dr1 = dotOfDifference(r1, r2, planes.n2);
    if (strictlyOneSide(planes.dp1, planes.dq1, planes.dr1))
    {
        return false;
    }
    // The first plane from the edges at p1, the distances measured from r1.
    double u[3];
    double v[3];
    subtract(q1, p1, u);
    subtract(r1, p1, v);
    cross(u, v, planes.n1);
    planes.dp2 = dotOfDifference(p2, r1, planes.n1);
    planes.dq2 = dotOfDifference(q2, r1, planes.n1);
    planes.dr2 = dotOfDifference(r2, r1, planes.n1);
    return !strictlyOneSide(planes.dp2, planes.dq2, planes.dr2);
}

using StartAtFirst = std::integral_constant<int, 0>;
using StartAtSecond = std::integral_constant<int, 1>;
using StartAtThird = std::integral_constant<int, 2>;
using Exchange = std::true_type;
using Keep = std::false_type;

// Decides, from the three distances of one triangle's vertices (dp, dq, dr, in its
// given order) from the other plane, how both triangles are reordered so that the
// tested triangle's first vertex is the one alone on its side. Calls
// onCase(start, exchange): `start` names the vertex the tested triangle is rotated
// to begin with, and `exchange` says whether the other triangle's last two vertices
// trade places. Both are compile-time constants, so each case becomes its own
// straight-line code. When all three distances are zero (or NaN) the triangles are
// taken as coplanar and onCoplanar() is called instead.
//
// The tests run in this order and the first match applies; a NaN distance fails
// every test and so falls to the later rows.
template <class OnCase, class OnCoplanar>
inline int orderByDistances(double dp, double dq, double dr, OnCase&& onCase, OnCoplanar&& onCoplanar)
{
    if (dp > 0.0)
    {
        if (dq > 0.0)
        {
            return onCase(StartAtThird(), Exchange());
        }
        if (dr > 0.0)
        {
            return onCase(StartAtSecond(), Exchange());
        }
        return onCase(StartAtFirst(), Keep());
    }
    if (dp < 0.0)
    {
        if (dq < 0.0)
        {
            return onCase(StartAtThird(), Keep());
        }
        if (dr < 0.0)
        {
            return onCase(StartAtSecond(), Keep());
        }
        return onCase(StartAtFirst(), Exchange());
    }
    if (dq < 0.0)
    {
        if (dr >= 0.0)
        {
            return onCase(StartAtSecond(), Exchange());
        }
        return onCase(StartAtFirst(), Keep());
    }
    if (dq > 0.0)
    {
        if (dr > 0.0)
        {
            return onCase(StartAtFirst(), Exchange());
        }
        return onCase(StartAtSecond(), Keep());
    }
    if (dr > 0.0)
    {
        return onCase(StartAtThird(), Keep());
    }
    if (dr < 0.0)
    {
        return onCase(StartAtThird(), Exchange());
    }
    return onCoplanar();
}

// Runs both orderings. The first, on the first triangle's distances, rotates the
// first triangle and may exchange q2 and r2; the second, on the second triangle's
// distances taken in that new order, rotates the second triangle and may exchange
// the first triangle's last two vertices. Then
//   decide(P1, Q1, R1, P2, Q2, R2)
// gives the result: afterwards P1 is alone on its side of the second plane and P2
// alone on its side of the first (in exact arithmetic, for triangles that each
// cross the other's plane). A coplanar ordering calls
//   coplanar(a, b, c, d, e, f)
// with the vertices in argument order (from the first ordering) or in the first
// ordering's order (from the second). Distances are never recomputed for the
// reordered vertices.
template <class Decide, class Coplanar>
inline int orderTriangles(const double* p1, const double* q1, const double* r1,
                          const double* p2, const double* q2, const double* r2,
                          const Planes& planes, Decide&& decide, Coplanar&& coplanar)
{
    const double* const first[3] = {p1, q1, r1};
    return orderByDistances(
        planes.dp1, planes.dq1, planes.dr1,
        [&](auto start, auto exchange) {
            constexpr int s = decltype(start)::value;
            constexpr bool swapSecond = decltype(exchange)::value;
            const double* const a = first[s];
            const double* const b = first[(s + 1) % 3];
            const double* const c = first[(s + 2) % 3];
            const double* const second[3] = {p2, swapSecond ? r2 : q2, swapSecond ? q2 : r2};
            const double dd = planes.dp2;
            const double de = swapSecond ? planes.dr2 : planes.dq2;
            const double df = swapSecond ? planes.dq2 : planes.dr2;
            return orderByDistances(
                dd, de, df,
                [&](auto start2, auto exchange2) {
                    constexpr int t = decltype(start2)::value;
                    constexpr bool swapFirst = decltype(exchange2)::value;
                    return decide(a, swapFirst ? c : b, swapFirst ? b : c,
                                  second[t], second[(t + 1) % 3], second[(t + 2) % 3]);
                },
                [&] { return coplanar(a, b, c, second[0], second[1], second[2]); });
        },
        [&] { return coplanar(p1, q1, r1, p2, q2, r2); });
}
} // namespace tritri
} // namespace math
