/*
 * Lifts flat polygons to one constant height and turns 3D polygons in place, handling the outer
 * ring and then the holes one ring at a time.
 */
#include "Math/Polygon3.h"

#include "Utilities/VectorGrowth.h"

namespace math
{
void toRing3(const std::vector<Vector2<float>>& points, std::vector<Vector3<float>>& out, float z)
{
    utilities::reserveForAppend(out, points.size());
    for (const Vector2<float>& p : points)
        out.emplace_back(p, z);
}

void toPolygon3(const Polygon2& polygon, Polygon3& out, float z)
{
    toRing3(polygon.outer, out.outer, z);
    // Must precede the loop, which indexes out.inners by the input's hole positions; a hole that
    // survives the resize keeps its old points ahead of the new ones.
    out.inners.resize(polygon.inners.size());
    for (size_t i = 0; i < polygon.inners.size(); ++i)
        toRing3(polygon.inners[i], out.inners[i], z);
}

void rotatePolygon3(Polygon3& polygon, const Quaternion& q)
{
    rotatePoints(polygon.outer, q);
    for (Ring3<float>& hole : polygon.inners)
        rotatePoints(hole, q);
}
} // namespace math
