#pragma once

#include "Math/Segment2.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"

#include <vector>

namespace math
{
struct AABB3;
struct Plane;

// Small predicates and distances on points, segments, rays, triangles and
// boxes. Pure functions in float, except trianglesOverlap, which decides in
// double. Triangle lists hold whole triangles, three consecutive points each;
// a trailing incomplete triangle is ignored.

// The point lies on the segment, away from its end points: neither end lies
// within tolerance of the point on both axes, the projection of the point
// falls strictly between tolerance and the segment's length, and the cosine
// between the segment and the direction to the point exceeds 1 - tolerance.
bool segmentContainsPoint(const Segment2<float>& segment, const Vector2<float>& point, float tolerance);

// The ray origin + t * direction against the triangle k0, k1, k2, either
// orientation. A determinant within epsilon of zero (a ray parallel to the
// triangle) is no hit; a hit needs t > 0.001, so a ray starting on the
// triangle misses it. t is in units of the direction's length and is set on
// a hit only.
bool rayTriangleIntersection(const Vector3<float>& k0, const Vector3<float>& k1, const Vector3<float>& k2,
                             const Vector3<float>& origin, const Vector3<float>& direction, float epsilon, float& t);

// The first crossing of any segment (list order) with any triangle (list
// order), strictly inside the segment: 0.001 < t < 0.999 along it. The point
// is set on a hit only.
bool segmentsIntersectTriangles(const std::vector<Segment3<float>>& segments,
                                const std::vector<Vector3<float>>& triangles, float epsilon, Vector3<float>& point);

// Some triangle of a shares at least one point with some triangle of b
// (touching counts). Triangles of zero area or with a non-finite coordinate
// are skipped: the exact triangle test would report them as overlapping.
bool trianglesOverlap(const std::vector<Vector3<float>>& a, const std::vector<Vector3<float>>& b);

// False when every corner of the box has a value of at least -0.001 for one
// of the planes (the box lies on its non-negative side); true otherwise, also
// for no plane. With the outward planes of a convex volume, true means the
// box may meet the volume.
bool boxIntersectsPlanes(const AABB3& box, const std::vector<Plane>& planes);

// Distance from the point to the nearest segment; FLT_MAX for no segment. A
// segment of zero length counts as its point.
float distanceToSegments(const std::vector<Segment3<float>>& segments, const Vector3<float>& point);

// Distance between the segments p0-p1 and q0-q1 (closest points, both
// parameters clamped to the segments). Degenerate segments count as points.
float segmentDistance2(const Vector2<float>& p0, const Vector2<float>& p1, const Vector2<float>& q0,
                       const Vector2<float>& q1);
float segmentDistance3(const Vector3<float>& p0, const Vector3<float>& p1, const Vector3<float>& q0,
                       const Vector3<float>& q1);

// The time t at which p + t u and q + t v are closest; 0 when the two move
// alike (no relative motion to speak of next to their speeds).
float closestApproachTime(const Vector3<float>& p, const Vector3<float>& u, const Vector3<float>& q,
                          const Vector3<float>& v);
// The distance between the two moving points at that time (t not clamped).
float closestApproachDistance(const Vector3<float>& p, const Vector3<float>& u, const Vector3<float>& q,
                              const Vector3<float>& v);

// The interval of the corners' dot products with the axis; minimum starts at
// FLT_MAX and maximum at -FLT_MAX.
void projectTriangle2(const Vector2<float>& a, const Vector2<float>& b, const Vector2<float>& c,
                      const Vector2<float>& axis, float& minimum, float& maximum);
} // namespace math
