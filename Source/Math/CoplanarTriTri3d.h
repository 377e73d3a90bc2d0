#pragma once

namespace math
{
// Overlap of two triangles in space taken as lying in one plane. Every argument is
// the address of three doubles (x, y, z), only read. Both triangles are projected
// onto the coordinate plane that drops the largest-magnitude component of
// normal1 (any length, either sign), and the projections are tested by
// triTriOverlapTest2d. Returns 1 when they share at least one point, 0 otherwise.
//
// Coplanarity is not checked and normal1 is trusted: a normal that does not fit
// the triangles changes the projection and so the answer. normal2 is accepted for
// the callers' convenience and never read.
int coplanarTriTri3d(const double* p1, const double* q1, const double* r1,
                     const double* p2, const double* q2, const double* r2,
                     const double* normal1, const double* normal2);
} // namespace math
