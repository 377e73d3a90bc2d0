#pragma once

// The plan geometry behind a room's 3D surfaces, free of the entity so that
// each step can be checked and timed on its own.

#include "Math/Polygon.h"
#include "Math/Triangle2.h"

#include <vector>

namespace engine3D
{
class DynamicStorage;
}

namespace core
{
namespace roomsurfaces
{
// a minus b, and a united with b; an empty operand returns the other side
// unchanged without running the overlay.
math::MultiPolygon2 differenceOf(const math::MultiPolygon2& a, const math::MultiPolygon2& b);
math::MultiPolygon2 unionOf(const math::MultiPolygon2& a, const math::MultiPolygon2& b);

// Drops, in order, every triangle with a corner on the segment of its two
// other corners (within 2^-23): such a triangle covers no area.
void removeSlivers(std::vector<math::Triangle2>& triangles);

// The floor's triangles: the first polygon's outer ring loses its
// near-duplicate points (1 mm), the polygons are triangulated and the slivers
// dropped. For print, the triangles are then split wherever a vertex of the
// floor lies inside one of their edges, so the printed surface is watertight.
std::vector<math::Triangle2> floorTriangles(math::MultiPolygon2 floor, bool printing);

// An outline another room may cut a slab with: not empty, no two edges
// crossing or lying on each other, counter-clockwise with some area. The
// check compares every pair of edges.
bool isValidOuterRing(const math::Ring2<float>& ring);

// The vertical sides of the cuts' openings through a slab: every ring of the
// cuts, drawn in by a millimetre and kept inside the area, walled from upper
// down to lower, as quads appended to the storage.
void addOpeningSides(engine3D::DynamicStorage& storage, const math::MultiPolygon2& cuts,
                     const math::MultiPolygon2& area, float upper, float lower);
} // namespace roomsurfaces
} // namespace core
