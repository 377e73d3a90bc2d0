#include "Math/TriTriIntersectionTest3d.h"

#include "Math/CoplanarTriTri3d.h"
#include "Math/TriTriOrdering.h"

namespace math
{
namespace
{
using tritri::crossOfDifferences;
using tritri::dot;
using tritri::dotOfDifference;
using tritri::subtract;

// Where the edge from x to y meets the plane through `other` with normal `normal`:
// x - alpha (x - y), alpha = ((x - other) . n) / ((x - y) . n). The denominator is
// formed from the vertices, not from the distances already known, so that the point
// is computed from one fixed set of operations.
void edgePoint(const double* x, const double* y, const double* other, const double* normal,
               double* out)
{
    const double alpha = dotOfDifference(x, other, normal) / dotOfDifference(x, y, normal);
    double edge[3];
    subtract(x, y, edge);
    out[0] = x[0] - alpha * edge[0];
    out[1] = x[1] - alpha * edge[1];
    out[2] = x[2] - alpha * edge[2];
}

// v . ((a - p) x (b - p))
double orientation(const double* v, const double* a, const double* b, const double* p)
{
    double m[3];
    crossOfDifferences(a, b, p, m);
    return dot(v, m);
}

void copyPoint(const double* from, double* to)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

// Each triangle cuts an interval out of the line common to both planes: the first
// between its edge points on P1Q1 and P1R1, the second between those on P2Q2 and
// P2R2. The tests decide how the intervals overlap; the segment is their overlap.
int intersectionSegment(const double* P1, const double* Q1, const double* R1,
                        const double* P2, const double* Q2, const double* R2,
                        const tritri::Planes& planes, double* source, double* target)
{
    double v[3];
    subtract(P2, P1, v);
    // Edge points of the first triangle lie on the second plane and vice versa.
    const auto firstEdge = [&](const double* y, double* out) { edgePoint(P1, y, P2, planes.n2, out); };
    const auto secondEdge = [&](const double* y, double* out) { edgePoint(P2, y, P1, planes.n1, out); };

    // Both end points are computed before either is stored, so the result stays
    // right even when the caller's output storage overlaps an input point.
    double from[3];
    double to[3];
    if (orientation(v, Q1, R2, P1) > 0.0)
    {
        if (!(orientation(v, R1, R2, P1) <= 0.0))
        {
            return 0;
        }
        if (orientation(v, R1, Q2, P1) > 0.0)
        {
            firstEdge(R1, from);
        }
        else
        {
            secondEdge(Q2, from);
        }
        secondEdge(R2, to);
    }
    else
    {
        if (orientation(v, Q1, Q2, P1) < 0.0)
        {
            return 0;
        }
        if (orientation(v, R1, Q2, P1) >= 0.0)
        {
            firstEdge(R1, from);
        }
        else
        {
            secondEdge(Q2, from);
        }
        firstEdge(Q1, to);
    }
    copyPoint(from, source);
    copyPoint(to, target);
    return 1;
}
} // namespace

int triTriIntersectionTest3d(const double* p1, const double* q1, const double* r1,
                             const double* p2, const double* q2, const double* r2,
                             int* coplanar, double* source, double* target)
{
    tritri::Planes planes;
    if (!tritri::computePlanes(p1, q1, r1, p2, q2, r2, planes))
    {
        return 0;
    }
    return tritri::orderTriangles(
        p1, q1, r1, p2, q2, r2, planes,
        [&](const double* P1, const double* Q1, const double* R1,
            const double* P2, const double* Q2, const double* R2) {
            return intersectionSegment(P1, Q1, R1, P2, Q2, R2, planes, source, target);
        },
        [&](const double* a, const double* b, const double* c,
            const double* d, const double* e, const double* f) {
            *coplanar = 1;
            return coplanarTriTri3d(a, b, c, d, e, f, planes.n1, planes.n2);
        });
}
} // namespace math
