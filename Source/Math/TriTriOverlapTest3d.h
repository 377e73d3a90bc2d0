#pragma once

namespace math
{
// Whether two closed triangles in space share at least one point: 1 when they do
// (touching counts), 0 when they are disjoint. Each argument is the address of
// three doubles (x, y, z), only read; either triangle may be given in either
// orientation and starting at any vertex.
//
// Decided by the signs of orientation determinants against exact zero, without
// tolerance or division. Coplanar pairs, and pairs that reach the coplanar case
// because a triangle is degenerate or a coordinate is NaN, are handed to
// coplanarTriTri3d and get its answer. Degenerate and non-finite triangles are not
// rejected here: a caller that can meet them filters them first.
int triTriOverlapTest3d(const double* p1, const double* q1, const double* r1,
                        const double* p2, const double* q2, const double* r2);
} // namespace math
