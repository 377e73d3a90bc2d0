#include "Math/GeometryTransforms.h"

namespace math
{
void translate(std::vector<Vector2<float>>& points, const Vector2<float>& offset)
{
    for (Vector2<float>& p : points)
        p += offset;
}

void translate(std::vector<Vector3<float>>& points, const Vector3<float>& offset)
{
    for (Vector3<float>& p : points)
        p += offset;
}

void translatePolylines3(std::vector<std::vector<Vector3<float>>>& polylines, const Vector3<float>& offset)
{
    for (std::vector<Vector3<float>>& polyline : polylines)
        translate(polyline, offset);
}

void transform(std::vector<Vector2<float>>& points, const Transform2& transform)
{
    for (Vector2<float>& p : points)
        p = transform.transformPoint(p);
}

void transformAppend(const std::vector<Vector2<float>>& points, const Transform2& transform,
                     std::vector<Vector2<float>>& output)
{
    // Reserving first and walking by index keeps this sound when output is
    // points itself: appending would otherwise move the elements being read.
    const size_t count = points.size();
    output.reserve(output.size() + count);
    for (size_t i = 0; i < count; ++i)
        output.push_back(transform.transformPoint(points[i]));
}

void transform(std::vector<Vector3<float>>& points, const Transform3& transform)
{
    for (Vector3<float>& p : points)
        p = transform.transformPoint(p);
}

void transformPolylines3(std::vector<std::vector<Vector3<float>>>& polylines, const Transform3& transform)
{
    for (std::vector<Vector3<float>>& polyline : polylines)
        math::transform(polyline, transform);
}
} // namespace math
