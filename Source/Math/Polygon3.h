#pragma once

#include "Math/Polygon.h"
#include "Math/Quaternion.h"
#include "Math/Ring2.h"
#include "Math/Ring3.h"

#include <vector>

namespace math
{
// A planar polygon in space: outer ring and holes of 3D points.
using Polygon3 = Polygon<Ring3<float>>;

// Appends every 2D point, in order, as (x, y, z) to the 3D list; nothing is cleared.
void toRing3(const std::vector<Vector2<float>>& points, std::vector<Vector3<float>>& out, float z);

// Appends the outer ring's points at height z to the output's outer ring,
// resizes the output's hole list to the input's hole count (surplus holes
// are dropped) and appends each hole's points at height z to the output
// hole at the same position. Meant for a fresh, empty output polygon.
void toPolygon3(const Polygon2& polygon, Polygon3& out, float z);

// Rotates every point of the outer ring and of every hole in place.
void rotatePolygon3(Polygon3& polygon, const Quaternion& q);
} // namespace math
