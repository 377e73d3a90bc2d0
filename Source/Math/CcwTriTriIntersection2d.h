#pragma once

namespace math
{
// Overlap of two closed triangles in the plane, both given counter-clockwise.
// Each argument is the address of a planar point (x, y); the points are only read.
// Returns 1 when the triangles share at least one point (touching counts), 0 when
// they are disjoint. The order is not checked: for a clockwise or zero-area
// triangle the decision tree still runs and its answer is then not always the
// exact one. Every decision is the sign of an orientation value compared with
// exact zero; a value that is not a number fails its test.
int ccwTriTriIntersection2d(const double* p1, const double* q1, const double* r1,
                            const double* p2, const double* q2, const double* r2);

// The two sub-tests of ccwTriTriIntersection2d, for p1 outside the second
// triangle. (u, v, w) is a rotation of the second triangle chosen so that p1 lies
// beyond the edge w->u; edgeRegionTest is for p1 beyond that edge only,
// vertexRegionTest for p1 also beyond the edge v->w (in the region of vertex w).
// Their result is the overlap result.
int edgeRegionTest(const double* p1, const double* q1, const double* r1,
                   const double* u, const double* v, const double* w);
int vertexRegionTest(const double* p1, const double* q1, const double* r1,
                     const double* u, const double* v, const double* w);
} // namespace math
