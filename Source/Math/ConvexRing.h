#pragma once

#include "Math/Vector2.h"

#include <vector>

namespace math
{
// Whether every turn of the ring (its closing edge included) goes the same
// way. Turns whose cross product lies within tolerance are ignored, so a
// point in the middle of an edge keeps a ring convex; a ring of fewer than
// two points is not convex. Defined with the other ring operations.
bool isConvexRing(const std::vector<Vector2<float>>& ring, float tolerance);
} // namespace math
