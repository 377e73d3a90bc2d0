#pragma once

namespace math
{
// Overlap of two closed triangles in the plane, each given in either orientation
// and starting at any vertex. Each argument is the address of a planar point
// (x, y), only read. A clockwise triangle has its second and third vertex
// exchanged (a zero or NaN orientation keeps the given order), and the caller's
// points then go to ccwTriTriIntersection2d, whose result is returned: 1 when the
// triangles share at least one point, 0 when they are disjoint.
int triTriOverlapTest2d(const double* p1, const double* q1, const double* r1,
                        const double* p2, const double* q2, const double* r2);
} // namespace math
