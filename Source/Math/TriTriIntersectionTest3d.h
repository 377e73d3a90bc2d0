#pragma once

namespace math
{
// Whether two triangles in space intersect, and where. Each of the six vertex
// arguments is the address of three doubles (x, y, z), only read.
//
// - Disjoint: returns 0 and writes nothing.
// - Intersecting and not coplanar: returns 1 and writes the end points of the
//   segment in which the triangles meet to `source` and `target` (three doubles
//   each; equal when they touch in one point). Their order follows the case the
//   test reached, not a fixed direction.
// - All three distances of one triangle from the other's plane are zero (coplanar
//   triangles, a degenerate triangle, a NaN coordinate): sets *coplanar to 1 and
//   returns coplanarTriTri3d's answer; source and target are not written.
//
// *coplanar is only ever set, never cleared: the caller initialises it to 0.
// Divisions are not guarded. Where an edge comes out exactly parallel to the other
// plane after rounding (an edge lying in that plane for decimal coordinates, or
// subnormal coordinates), an end point has infinite or NaN components while the
// result is still 1; a caller that needs the segment checks it is finite.
int triTriIntersectionTest3d(const double* p1, const double* q1, const double* r1,
                             const double* p2, const double* q2, const double* r2,
                             int* coplanar, double* source, double* target);
} // namespace math
