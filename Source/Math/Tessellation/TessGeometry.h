#pragma once

#include "Math/Tessellation/TessMesh.h"

// Predicates on the projected (s, t) coordinates of mesh vertices. The sweep
// runs in increasing s; vertices with equal s are taken in increasing t.
namespace math
{
namespace tessgeom
{
inline bool vertEq(const TessVertex* u, const TessVertex* v)
{
    return u->s == v->s && u->t == v->t;
}

inline bool vertLeq(const TessVertex* u, const TessVertex* v)
{
    return u->s < v->s || (u->s == v->s && u->t <= v->t);
}

// With u <= v <= w (vertLeq), the signed t distance of v above the segment uw
// at v's s; 0 when uw is vertical. The interpolation runs from the nearer end
// to keep the error small.
float edgeEval(const TessVertex* u, const TessVertex* v, const TessVertex* w);
// The sign of edgeEval without the division.
float edgeSign(const TessVertex* u, const TessVertex* v, const TessVertex* w);
// The same two functions with s and t exchanged.
float transEval(const TessVertex* u, const TessVertex* v, const TessVertex* w);
float transSign(const TessVertex* u, const TessVertex* v, const TessVertex* w);

inline bool edgeGoesLeft(const TessHalfEdge* e)
{
    return vertLeq(e->dst(), e->org);
}

inline bool edgeGoesRight(const TessHalfEdge* e)
{
    return vertLeq(e->org, e->dst());
}

inline float vertL1dist(const TessVertex* u, const TessVertex* v)
{
    const float ds = u->s - v->s;
    const float dt = u->t - v->t;
    return (ds < 0 ? -ds : ds) + (dt < 0 ? -dt : dt);
}

// True when u, v, w turn counter-clockwise or lie on one line.
bool vertCCW(const TessVertex* u, const TessVertex* v, const TessVertex* w);

// True when v lies inside the circle through the counter-clockwise corners
// v0, v1, v2 by more than the rounding of the coordinates to float can
// explain. Points that lie on one circle up to that rounding (a regular
// polygon, a rounded corner) count as on it, so no edge flips back and forth
// between them.
bool insideCircumcircle(const TessVertex* v, const TessVertex* v0, const TessVertex* v1, const TessVertex* v2);

// The crossing point of the segments o1-d1 and o2-d2, written to the s and t
// of `out`. Each coordinate is interpolated separately between the two
// middle end points along that axis, which keeps the result inside the
// bounding box of the overlap even when the segments barely cross.
void edgeIntersect(const TessVertex* o1, const TessVertex* d1, const TessVertex* o2, const TessVertex* d2,
                   TessVertex* out);
} // namespace tessgeom
} // namespace math
