#pragma once

#include "Math/Polygon.h"
#include "Math/Polygon3.h"
#include "Math/Triangle2.h"
#include "Math/Vector3.h"

#include <vector>

namespace math
{
// Outlines of sets of coplanar triangles.

// Removes in place every triangle that repeats an earlier one: the same
// corners (compared exactly) in any order. A repeat is replaced by the
// list's last triangle, which is then compared in turn.
void removeDuplicateTriangles(std::vector<Triangle2>& triangles);

// Traces the outline of the triangles: the edges used by exactly one
// triangle, joined where their end points are exactly equal. Every closed
// loop is traced; loops inside an odd number of other loops are holes. One
// polygon per outer loop is appended (outer ring counter-clockwise, holes
// clockwise, rings open), in the order the loops are met from the first
// edge of the first triangle. Loops without area are left out. Triangles
// whose edges are all shared append one empty polygon; no triangle appends
// nothing.
void triangleSetBoundary(const std::vector<Triangle2>& triangles, std::vector<Polygon2>& polygons);

// Replaces the output with the outline polygons (holes included) of the
// coplanar triangles given as three consecutive points each, in their plane.
// The plane is that of the first triangle with an area. Without such a
// triangle the output is left empty.
void mergeCoplanarTriangles(const std::vector<Vector3<float>>& points, std::vector<Polygon3>& polygons);
} // namespace math
