#include "Math/CoplanarTriTri3d.h"

#include "Math/TriTriOverlapTest2d.h"

namespace math
{
namespace
{
// Magnitude by sign test rather than fabs: only a value below zero is negated, so
// -0 and NaN pass unchanged. Every comparison below gives the same answer either
// way; this keeps the rule explicit.
double magnitude(double value)
{
    return value < 0.0 ? -value : value;
}

enum class ProjectionPlane
{
    YZ,
    XZ,
    XY,
};

// The plane that drops the normal's largest component. x wins a tie with y; z wins
// a tie with x or y, and a zero or NaN normal selects the xy-plane (every ordered
// comparison with NaN is false).
ProjectionPlane projectionPlane(const double* normal)
{
    const double a = magnitude(normal[0]);
    const double b = magnitude(normal[1]);
    const double c = magnitude(normal[2]);
    if (a > c && a >= b)
    {
        return ProjectionPlane::YZ;
    }
    if (b > c && b >= a)
    {
        return ProjectionPlane::XZ;
    }
    return ProjectionPlane::XY;
}

// Projects triangle (p, q, r) onto the plane as (P, Q, R). The (z, y) and (x, z)
// projections mirror the plane, and exchanging the first two vertices undoes the
// mirror. The exchange also decides which vertex the planar test places first, so
// for degenerate triangles it is part of the answer.
void project(ProjectionPlane plane, const double* p, const double* q, const double* r,
             double* out /* P, Q, R: six doubles */)
{
    switch (plane)
    {
    case ProjectionPlane::YZ:
        out[0] = q[2], out[1] = q[1];
        out[2] = p[2], out[3] = p[1];
        out[4] = r[2], out[5] = r[1];
        break;
    case ProjectionPlane::XZ:
        out[0] = q[0], out[1] = q[2];
        out[2] = p[0], out[3] = p[2];
        out[4] = r[0], out[5] = r[2];
        break;
    case ProjectionPlane::XY:
        out[0] = p[0], out[1] = p[1];
        out[2] = q[0], out[3] = q[1];
        out[4] = r[0], out[5] = r[1];
        break;
    }
}
} // namespace

int coplanarTriTri3d(const double* p1, const double* q1, const double* r1,
                     const double* p2, const double* q2, const double* r2,
                     const double* normal1, const double* /*normal2*/)
{
    const ProjectionPlane plane = projectionPlane(normal1);
    double first[6];
    double second[6];
    project(plane, p1, q1, r1, first);
    project(plane, p2, q2, r2, second);
    return triTriOverlapTest2d(first, first + 2, first + 4, second, second + 2, second + 4);
}
} // namespace math
