#include "Math/TriTriOverlapTest3d.h"

#include "Math/CoplanarTriTri3d.h"
#include "Math/TriTriOrdering.h"

namespace math
{
namespace
{
// After the orderings each triangle meets the line common to both planes in an
// interval; these two values compare the intervals' ends. Only a value strictly
// above zero separates, so intervals that touch at an end overlap, and NaN does not
// separate.
int intervalsOverlap(const double* a1, const double* b1, const double* c1,
                     const double* a2, const double* b2, const double* c2)
{
    double m[3];
    tritri::crossOfDifferences(a2, a1, b1, m);
    if (tritri::dotOfDifference(b2, b1, m) > 0.0)
    {
        return 0;
    }
    tritri::crossOfDifferences(a2, c1, a1, m);
    if (tritri::dotOfDifference(c2, a1, m) > 0.0)
    {
        return 0;
    }
    return 1;
}
} // namespace

int triTriOverlapTest3d(const double* p1, const double* q1, const double* r1,
                        const double* p2, const double* q2, const double* r2)
{
    tritri::Planes planes;
    if (!tritri::computePlanes(p1, q1, r1, p2, q2, r2, planes))
    {
        return 0;
    }
    // The coplanar test is handed a second three-double record that it never reads.
    const double unused[3] = {0.0, 0.0, 0.0};
    return tritri::orderTriangles(
        p1, q1, r1, p2, q2, r2, planes, intervalsOverlap,
        [&](const double* a, const double* b, const double* c,
            const double* d, const double* e, const double* f) {
            return coplanarTriTri3d(a, b, c, d, e, f, planes.n1, unused);
        });
}
} // namespace math
