#pragma once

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
void translate(std::vector<Vector2<float>>& points, const Vector2<float>& offset);
void translate(std::vector<Vector3<float>>& points, const Vector3<float>& offset);
void translatePolylines3(std::vector<std::vector<Vector3<float>>>& polylines, const Vector3<float>& offset);

void transform(std::vector<Vector2<float>>& points, const Transform2& transform);
// Appends the transformed points to output; points is unchanged. The two
// lists may be the same one: its original points are appended transformed.
void transformAppend(const std::vector<Vector2<float>>& points, const Transform2& transform,
                     std::vector<Vector2<float>>& output);

void transform(std::vector<Vector3<float>>& points, const Transform3& transform);
void transformPolylines3(std::vector<std::vector<Vector3<float>>>& polylines, const Transform3& transform);
} // namespace math
