#pragma once

#include "Math/Ring2.h"
#include "Math/Vector2.h"

#include <vector>

namespace math
{
// Whether the open polyline stands inside the ring: no part of it lies
// outside and some part lies inside. A point within tol of an edge counts as
// on the outline, so a polyline that touches the outline from outside, or
// only runs along it, is not inside, and one inside that ends on it is.
// Decided in exact geometry whatever the ring's orientation: each segment is
// cut where an edge crosses it and where a corner lies within tol of it, and
// each piece, wholly on one side of the outline, is judged at its midpoint.
// The geometry library's relations misjudge segments that end on the
// outline. False for fewer than 3 ring points or 2 polyline points.
bool ringContainsPolyline(const Ring2<float>& ring, const std::vector<Vector2<float>>& line, float tol);
} // namespace math
