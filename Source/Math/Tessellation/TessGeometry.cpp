#include "Math/Tessellation/TessGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace math
{
namespace tessgeom
{
namespace
{
// The predicates below are written once over two accessors so that the
// transposed forms (t first, then s) share their code.
struct AxisS
{
    static float major(const TessVertex* v) { return v->s; }
    static float minor(const TessVertex* v) { return v->t; }
};

struct AxisT
{
    static float major(const TessVertex* v) { return v->t; }
    static float minor(const TessVertex* v) { return v->s; }
};

template <typename Axis>
float evalAlong(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    const float gapL = Axis::major(v) - Axis::major(u);
    const float gapR = Axis::major(w) - Axis::major(v);
    if (gapL + gapR > 0)
    {
        if (gapL < gapR)
            return (Axis::minor(v) - Axis::minor(u)) + (Axis::minor(u) - Axis::minor(w)) * (gapL / (gapL + gapR));
        return (Axis::minor(v) - Axis::minor(w)) + (Axis::minor(w) - Axis::minor(u)) * (gapR / (gapL + gapR));
    }
    return 0;
}

template <typename Axis>
float signAlong(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    const float gapL = Axis::major(v) - Axis::major(u);
    const float gapR = Axis::major(w) - Axis::major(v);
    if (gapL + gapR > 0)
        return (Axis::minor(v) - Axis::minor(w)) * gapL + (Axis::minor(v) - Axis::minor(u)) * gapR;
    return 0;
}

template <typename Axis>
bool leqAlong(const TessVertex* u, const TessVertex* v)
{
    return Axis::major(u) < Axis::major(v) || (Axis::major(u) == Axis::major(v) && Axis::minor(u) <= Axis::minor(v));
}

// A point between x and y, at the share a / (a + b) from x; negative weights
// count as 0, so the result never leaves [x, y].
float interpolate(float a, float x, float b, float y)
{
    a = a < 0 ? 0 : a;
    b = b < 0 ? 0 : b;
    if (a <= b)
    {
        if (b == 0)
            return (x + y) / 2;
        return x + (y - x) * (a / (a + b));
    }
    return y + (x - y) * (b / (a + b));
}

// One coordinate (the major one of Axis) of the crossing point.
template <typename Axis>
float crossingAlong(const TessVertex* o1, const TessVertex* d1, const TessVertex* o2, const TessVertex* d2)
{
    // Order the ends so that o1 <= d1, o2 <= d2 and o1 <= o2 along the axis.
    if (!leqAlong<Axis>(o1, d1))
        std::swap(o1, d1);
    if (!leqAlong<Axis>(o2, d2))
        std::swap(o2, d2);
    if (!leqAlong<Axis>(o1, o2))
    {
        std::swap(o1, o2);
        std::swap(d1, d2);
    }

    if (!leqAlong<Axis>(o2, d1))
    {
        // The ranges do not overlap: take the middle of the gap.
        return (Axis::major(o2) + Axis::major(d1)) / 2;
    }
    if (leqAlong<Axis>(d1, d2))
    {
        // Interpolate between o2 and d1.
        float z1 = evalAlong<Axis>(o1, o2, d1);
        float z2 = evalAlong<Axis>(o2, d1, d2);
        if (z1 + z2 < 0)
        {
            z1 = -z1;
            z2 = -z2;
        }
        return interpolate(z1, Axis::major(o2), z2, Axis::major(d1));
    }
    // The second segment lies within the first: interpolate between o2 and d2.
    float z1 = signAlong<Axis>(o1, o2, d1);
    float z2 = -signAlong<Axis>(o1, d2, d1);
    if (z1 + z2 < 0)
    {
        z1 = -z1;
        z2 = -z2;
    }
    return interpolate(z1, Axis::major(o2), z2, Axis::major(d2));
}
} // namespace

float edgeEval(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    return evalAlong<AxisS>(u, v, w);
}

float edgeSign(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    return signAlong<AxisS>(u, v, w);
}

float transEval(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    return evalAlong<AxisT>(u, v, w);
}

float transSign(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    return signAlong<AxisT>(u, v, w);
}

bool vertCCW(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    return (u->s * (v->t - w->t) + v->s * (w->t - u->t) + w->s * (u->t - v->t)) >= 0;
}

bool insideCircumcircle(const TessVertex* v, const TessVertex* v0, const TessVertex* v1, const TessVertex* v2)
{
    // In double the differences of float coordinates are exact and the
    // determinant's own rounding is far below the tolerance.
    const double adx = static_cast<double>(v0->s) - v->s;
    const double ady = static_cast<double>(v0->t) - v->t;
    const double bdx = static_cast<double>(v1->s) - v->s;
    const double bdy = static_cast<double>(v1->t) - v->t;
    const double cdx = static_cast<double>(v2->s) - v->s;
    const double cdy = static_cast<double>(v2->t) - v->t;
    const double aLift = adx * adx + ady * ady;
    const double bLift = bdx * bdx + bdy * bdy;
    const double cLift = cdx * cdx + cdy * cdy;
    const double det =
        aLift * (bdx * cdy - cdx * bdy) + bLift * (cdx * ady - adx * cdy) + cLift * (adx * bdy - bdx * ady);
    if (det <= 0)
        return false;

    // Moving one corner by d changes the determinant by at most 4 D^3 d, D
    // being the longest of the three distances from v. Every coordinate may
    // be off by the float spacing at the largest magnitude involved, for v
    // and for the corner alike: below that the sign is rounding noise.
    const double longest2 = std::max({aLift, bLift, cLift});
    const double magnitude = std::max({std::abs(v->s), std::abs(v->t), std::abs(v0->s), std::abs(v0->t),
                                       std::abs(v1->s), std::abs(v1->t), std::abs(v2->s), std::abs(v2->t)});
    const double spacing = static_cast<double>(magnitude) * std::numeric_limits<float>::epsilon();
    const double tolerance = 3 * 4 * longest2 * std::sqrt(longest2) * 2 * std::sqrt(2.0) * spacing;
    return det > tolerance;
}

void edgeIntersect(const TessVertex* o1, const TessVertex* d1, const TessVertex* o2, const TessVertex* d2,
                   TessVertex* out)
{
    out->s = crossingAlong<AxisS>(o1, d1, o2, d2);
    out->t = crossingAlong<AxisT>(o1, d1, o2, d2);
}
} // namespace tessgeom
} // namespace math
