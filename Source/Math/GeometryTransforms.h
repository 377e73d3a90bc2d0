#pragma once

#include "Math/Polygon.h"
#include "Math/Ring2.h"
#include "Math/Ring3.h"
#include "Math/Segment2.h"
#include "Math/Transform2.h"
#include "Math/Transform3.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"

#include <vector>

// Moves whole geometry containers: every point, in container order, in place
// unless an output list is named. Each point is mapped from its old value in
// one step (Transform2::transformPoint, Transform3::transformPoint).
namespace math
{
// Translation adds the offset to every point. A Ring2 is a point list.
void translate(std::vector<Vector2<float>>& points, const Vector2<float>& offset);
void translate(std::vector<Vector3<float>>& points, const Vector3<float>& offset);
// The outer ring, then every hole.
void translate(Polygon2& polygon, const Vector2<float>& offset);
void translate(MultiPolygon2& polygons, const Vector2<float>& offset);
void translateRings2(std::vector<Ring2<float>>& rings, const Vector2<float>& offset);
void translatePolylines3(std::vector<std::vector<Vector3<float>>>& polylines, const Vector3<float>& offset);
void translateSegments2(std::vector<Segment2<float>>& segments, const Vector2<float>& offset);

void transform(std::vector<Vector2<float>>& points, const Transform2& transform);
void transformRing2(Ring2<float>& ring, const Transform2& transform);
// Appends the transformed points to output; points is unchanged. The two
// lists may be the same one: its original points are appended transformed.
void transformAppend(const std::vector<Vector2<float>>& points, const Transform2& transform,
                     std::vector<Vector2<float>>& output);
// Every list of 2D points in the container: rings, line strings or plain
// point lists.
template <typename PointLists>
void transformRings2(PointLists& lists, const Transform2& transform)
{
    for (std::vector<Vector2<float>>& points : lists)
        math::transform(points, transform);
}
void transformSegments2(std::vector<Segment2<float>>& segments, const Transform2& transform);

void transform(std::vector<Vector3<float>>& points, const Transform3& transform);
void transformPolylines3(std::vector<std::vector<Vector3<float>>>& polylines, const Transform3& transform);
// The outer ring, then every hole, of every polygon.
void transformPolygons3(std::vector<Polygon<Ring3<float>>>& polygons, const Transform3& transform);
void transformSegments3(std::vector<Segment3<float>>& segments, const Transform3& transform);
} // namespace math
