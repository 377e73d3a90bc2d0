#include "Math/CcwTriTriIntersection2d.h"

#include "Math/PlanarOrientation.h"

namespace math
{
using tritri::planarOrientation;

// Every test below names its points with the base point last. Exchanging the
// first two points negates the value exactly, but rotating them does not keep its
// rounded sign, so the points stay in this order.

int edgeRegionTest(const double* p1, const double* q1, const double* r1,
                   const double* u, const double* /*v*/, const double* w)
{
    if (planarOrientation(w, u, q1) >= 0.0)
    {
        if (planarOrientation(p1, u, q1) >= 0.0)
        {
            return planarOrientation(p1, q1, w) >= 0.0 ? 1 : 0;
        }
        if (planarOrientation(q1, r1, u) >= 0.0)
        {
            return planarOrientation(r1, p1, u) >= 0.0 ? 1 : 0;
        }
        return 0;
    }
    if (planarOrientation(w, u, r1) >= 0.0 && planarOrientation(p1, u, r1) >= 0.0)
    {
        if (planarOrientation(p1, r1, w) >= 0.0)
        {
            return 1;
        }
        return planarOrientation(q1, r1, w) >= 0.0 ? 1 : 0;
    }
    return 0;
}

int vertexRegionTest(const double* p1, const double* q1, const double* r1,
                     const double* u, const double* v, const double* w)
{
    if (planarOrientation(w, u, q1) >= 0.0)
    {
        if (planarOrientation(w, v, q1) <= 0.0)
        {
            // The only strict test of the tree: q1 exactly on the line p1->u goes on
            // to the tests against r1.
            if (planarOrientation(p1, u, q1) > 0.0)
            {
                return planarOrientation(p1, v, q1) <= 0.0 ? 1 : 0;
            }
            if (planarOrientation(p1, u, r1) >= 0.0)
            {
                return planarOrientation(q1, r1, u) >= 0.0 ? 1 : 0;
            }
            return 0;
        }
        if (planarOrientation(p1, v, q1) <= 0.0 && planarOrientation(w, v, r1) <= 0.0)
        {
            return planarOrientation(q1, r1, v) >= 0.0 ? 1 : 0;
        }
        return 0;
    }
    if (planarOrientation(w, u, r1) >= 0.0)
    {
        if (planarOrientation(q1, r1, w) >= 0.0)
        {
            return planarOrientation(p1, u, r1) >= 0.0 ? 1 : 0;
        }
        if (planarOrientation(q1, r1, v) >= 0.0)
        {
            return planarOrientation(w, r1, v) >= 0.0 ? 1 : 0;
        }
    }
    return 0;
}

int ccwTriTriIntersection2d(const double* p1, const double* q1, const double* r1,
                            const double* p2, const double* q2, const double* r2)
{
    // p1 against the three edges of the second triangle; a value of exactly zero
    // counts as the inner side, so p1 on the boundary overlaps.
    if (planarOrientation(p2, q2, p1) >= 0.0)
    {
        if (planarOrientation(q2, r2, p1) >= 0.0)
        {
            if (planarOrientation(r2, p2, p1) >= 0.0)
            {
                return 1;
            }
            return edgeRegionTest(p1, q1, r1, p2, q2, r2);
        }
        if (planarOrientation(r2, p2, p1) >= 0.0)
        {
            return edgeRegionTest(p1, q1, r1, r2, p2, q2);
        }
        return vertexRegionTest(p1, q1, r1, p2, q2, r2);
    }
    if (planarOrientation(q2, r2, p1) >= 0.0)
    {
        if (planarOrientation(r2, p2, p1) >= 0.0)
        {
            return edgeRegionTest(p1, q1, r1, q2, r2, p2);
        }
        return vertexRegionTest(p1, q1, r1, q2, r2, p2);
    }
    return vertexRegionTest(p1, q1, r1, r2, p2, q2);
}
} // namespace math
