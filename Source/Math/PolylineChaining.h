#pragma once

#include "Math/Segment2.h"
#include "Math/Vector3.h"

#include <vector>

namespace math
{
// Joins segments whose end points meet (every coordinate within 1e-5) into
// polylines, appended to the output. Each polyline starts with the earliest
// segment not used yet and grows, one segment at a time, by the earliest
// unused segment that touches one of its ends: at the last point (the
// segment's start tried before its end), else at the first point. A segment
// attached by its end is added reversed. A closed loop ends with a point
// that repeats its first one; polylines are not merged afterwards.
//
// Matching ends are found through a grid of end points, so the work grows
// with the number of segments rather than its square.
void chainSegments(const std::vector<Segment3<float>>& segments, std::vector<std::vector<Vector3<float>>>& polylines);
} // namespace math
