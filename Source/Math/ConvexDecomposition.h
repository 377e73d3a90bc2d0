#pragma once

#include "Math/Ring2.h"

#include <vector>

namespace math
{
// Appends convex rings that together cover the simple ring, each in the
// ring's orientation. At the first reflex vertex the ring is cut along the
// longest diagonal to another vertex that lies inside the ring and meets its
// outline only at its two ends (the earlier vertex wins a tie), and both
// pieces are decomposed in turn. A ring of fewer than 3 points, or a piece
// without such a diagonal, gives nothing.
void decomposeConvex(const Ring2<float>& ring, std::vector<Ring2<float>>& pieces);
} // namespace math
