#pragma once

#include "TriangleFixtures.h"

#include <cstdint>
#include <random>

// Random non-degenerate triangle pairs with small integer coordinates. At these
// sizes every difference, product and sum the triangle tests form is an exact
// double, so each pair has one right answer and any disagreement is a fault.
// Small ranges make touching, shared vertices and collinear edges common.
namespace trianglefixtures
{
class RandomTriangles
{
public:
    explicit RandomTriangles(std::uint32_t seed) : mEngine(seed) {}

    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(mEngine); }

    // Coordinates in [-range, range]; range stays small (about 30) for exactness.
    Triangle2 triangle2(int range)
    {
        for (;;)
        {
            Triangle2 t;
            for (Point2& p : t)
            {
                p = {double(integer(-range, range)), double(integer(-range, range))};
            }
            if (area2(t) != 0)
            {
                return t;
            }
        }
    }

    Triangle3 triangle3(int range)
    {
        for (;;)
        {
            Triangle3 t;
            for (Point3& p : t)
            {
                p = {double(integer(-range, range)), double(integer(-range, range)), double(integer(-range, range))};
            }
            if (!flat(t))
            {
                return t;
            }
        }
    }

    // Two non-degenerate triangles in one plane: o + a u + b v with small integer
    // o, u, v, a and b, so the plane takes every orientation and both triangles lie
    // in it exactly.
    void coplanarPair(int range, Triangle3& first, Triangle3& second)
    {
        Point3 o;
        Point3 u;
        Point3 v;
        do
        {
            for (int i = 0; i < 3; ++i)
            {
                o[i] = integer(-range, range);
                u[i] = integer(-3, 3);
                v[i] = integer(-3, 3);
            }
        } while (crossIsZero(u, v));
        for (Triangle3* t : {&first, &second})
        {
            do
            {
                for (Point3& p : *t)
                {
                    const int a = integer(-4, 4);
                    const int b = integer(-4, 4);
                    for (int i = 0; i < 3; ++i)
                    {
                        p[i] = o[i] + a * u[i] + b * v[i];
                    }
                }
            } while (flat(*t));
        }
    }

    static double area2(const Triangle2& t)
    {
        return (t[1][0] - t[0][0]) * (t[2][1] - t[0][1]) - (t[1][1] - t[0][1]) * (t[2][0] - t[0][0]);
    }

    static bool crossIsZero(const Point3& u, const Point3& v)
    {
        return u[1] * v[2] - u[2] * v[1] == 0 && u[2] * v[0] - u[0] * v[2] == 0 && u[0] * v[1] - u[1] * v[0] == 0;
    }

    static bool flat(const Triangle3& t)
    {
        Point3 u;
        Point3 v;
        for (int i = 0; i < 3; ++i)
        {
            u[i] = t[1][i] - t[0][i];
            v[i] = t[2][i] - t[0][i];
        }
        return crossIsZero(u, v);
    }

private:
    std::mt19937 mEngine;
};
} // namespace trianglefixtures
