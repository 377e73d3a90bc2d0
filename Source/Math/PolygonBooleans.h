#pragma once

#include "Math/Polygon.h"
#include "Math/Ring2.h"
#include "Math/Segment2.h"

#include <vector>

namespace math
{
// The planar polygon algebra over float plan coordinates, computed by the
// geometry library with rings taken counter-clockwise and open.
//
// Set operations append their result polygons to out and never clear it:
// outer rings counter-clockwise, holes clockwise, all open; rings of zero
// area are left out. Should the library reject the input, the operation
// logs an error and appends nothing.
using PolygonList = std::vector<Polygon2>;

void computeUnion(const Polygon2& a, const Polygon2& b, PolygonList& out);
void computeUnion(const Polygon2& a, const MultiPolygon2& b, PolygonList& out);
void computeUnion(const MultiPolygon2& a, const Polygon2& b, PolygonList& out);
void computeUnion(const MultiPolygon2& a, const MultiPolygon2& b, PolygonList& out);
void computeUnion(const MultiPolygon2& a, const Ring2<float>& b, PolygonList& out);
// The union of every polygon of the list: the area and rings of adding them
// one at a time in list order. Polygons whose boxes are apart from all the
// others' are never overlaid with them, so that separate blocks of rooms each
// cost their own overlays only. Polygons without an outer ring are skipped;
// should the library reject any step, nothing is appended.
void computeUnionOfAll(const PolygonList& polygons, PolygonList& out);

void computeIntersection(const Polygon2& a, const Polygon2& b, PolygonList& out);
void computeIntersection(const Polygon2& a, const MultiPolygon2& b, PolygonList& out);
void computeIntersection(const MultiPolygon2& a, const Polygon2& b, PolygonList& out);
void computeIntersection(const MultiPolygon2& a, const MultiPolygon2& b, PolygonList& out);
void computeIntersection(const Ring2<float>& a, const MultiPolygon2& b, PolygonList& out);

// a minus b.
void computeDifference(const Polygon2& a, const Polygon2& b, PolygonList& out);
void computeDifference(const Polygon2& a, const MultiPolygon2& b, PolygonList& out);
void computeDifference(const MultiPolygon2& a, const Polygon2& b, PolygonList& out);
void computeDifference(const MultiPolygon2& a, const MultiPolygon2& b, PolygonList& out);
// a minus every polygon of the list, in double: a less the polygons whose
// boxes are apart from all the others' in one step, then less each of the
// others in list order, and the result's points rounded to float, points
// that rounding merges taken once; rings of 1e-6 or less in area and
// slivers thinner than float are left out. The polygons are never united
// first: the union of outlines that share a corner only to a few float steps
// can come back invalid, and a difference with it keeps nothing or
// everything. Each step's result is checked (valid, no larger than what it
// was taken from, smaller by what the two have in common) and computed by
// another overlay when it is not. Polygons thinner than float coordinates
// can draw take nothing off.
void computeDifferenceOfAll(const MultiPolygon2& a, const PolygonList& removed, PolygonList& out);

// b lies within a. False when either is empty.
bool contains(const MultiPolygon2& a, const Ring2<float>& b);
bool contains(const Ring2<float>& a, const Ring2<float>& b);

// Not disjoint; a segment lying wholly inside the area counts. False when
// either is empty.
bool intersects(const Ring2<float>& a, const Ring2<float>& b);
bool intersects(const Ring2<float>& a, const MultiPolygon2& b);
bool intersects(const MultiPolygon2& a, const MultiPolygon2& b);
bool intersects(const MultiPolygon2& a, const std::vector<Segment2<float>>& segments);

// Intersect and do not merely touch.
bool interiorsIntersect(const MultiPolygon2& a, const MultiPolygon2& b);
bool interiorsIntersect(const MultiPolygon2& a, const std::vector<Segment2<float>>& segments);

// Appends the open, counter-clockwise convex hull of the points to hull;
// no points leave it untouched.
void convexHull(const std::vector<Vector2<float>>& points, Ring2<float>& hull);

// Replaces result with the pieces of the line strings that lie outside the
// area, in order.
void subtractAreaFromLines(const MultiLineString2<float>& lines, const MultiPolygon2& area,
                           MultiLineString2<float>& result);
// Replaces result with the pieces of the line strings that lie inside the
// area (its boundary included), in order.
void intersectLinesWithArea(const MultiLineString2<float>& lines, const MultiPolygon2& area,
                            MultiLineString2<float>& result);

// The outer ring and every hole have no point.
bool isEmpty(const Polygon2& polygon);

// Shoelace area in float: positive counter-clockwise, 0 below 3 points. A
// repeated closing point does not change it.
float signedArea(const std::vector<Vector2<float>>& ring);
// The same area with every product and the sum taken in double.
double signedAreaInDouble(const std::vector<Vector2<float>>& ring);
} // namespace math
