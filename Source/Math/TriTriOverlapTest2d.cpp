#include "Math/TriTriOverlapTest2d.h"

#include "Math/CcwTriTriIntersection2d.h"
#include "Math/PlanarOrientation.h"

namespace math
{
int triTriOverlapTest2d(const double* p1, const double* q1, const double* r1,
                        const double* p2, const double* q2, const double* r2)
{
    const double first = tritri::planarOrientation(p1, q1, r1);
    const double second = tritri::planarOrientation(p2, q2, r2);
    // Only a strictly negative value reorders: the first vertex keeps its place,
    // which is what the counter-clockwise test places against the other triangle.
    const double* firstQ = first < 0.0 ? r1 : q1;
    const double* firstR = first < 0.0 ? q1 : r1;
    const double* secondQ = second < 0.0 ? r2 : q2;
    const double* secondR = second < 0.0 ? q2 : r2;
    return ccwTriTriIntersection2d(p1, firstQ, firstR, p2, secondQ, secondR);
}
} // namespace math
