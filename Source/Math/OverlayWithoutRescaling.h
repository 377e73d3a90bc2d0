#pragma once

#include "Math/Polygon.h"
#include "Math/Ring2.h"

namespace math
{
// Polygons in double: float plan coordinates widened exactly, and the
// crossings an overlay computes kept far finer than a float step.
using PolygonInDouble = Polygon<Ring2<double>>;
using MultiPolygonInDouble = MultiPolygon<PolygonInDouble>;

// a minus b by the geometry library's overlay on the coordinates as they
// are. The library's usual overlay first snaps every point to an integer grid
// spread over its inputs' box; where a polygon shares edges and corners with
// what it is taken from, that snapping can join or split rings it should not,
// and the overlay without it is a second, independent answer. Rings follow
// the plan's conventions (outer counter-clockwise, holes clockwise, open).
// Both replace out and throw what the library throws.
void differenceWithoutRescaling(const MultiPolygonInDouble& a, const MultiPolygonInDouble& b,
                                MultiPolygonInDouble& out);
// a and b in common, by the same overlay.
void intersectionWithoutRescaling(const MultiPolygonInDouble& a, const MultiPolygonInDouble& b,
                                  MultiPolygonInDouble& out);
} // namespace math
