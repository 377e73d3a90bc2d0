#pragma once

#include "Math/Segment2.h"
#include "Math/Vector2.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace math
{
struct AABB2;

// A closed outline of 2D points, stored open: the first point is not
// repeated and the edge from the last point back to the first is implied.
// Outer rings run counter-clockwise (positive area), holes clockwise. A ring
// of fewer than 3 points bounds no area. Used with T = float; the operations
// that go through the geometry library exist for float only.
template <typename T>
class Ring2 : public std::vector<Vector2<T>>
{
public:
    using Base = std::vector<Vector2<T>>;
    using Base::Base;
    Ring2() = default;
    explicit Ring2(const Base& points) : Base(points) {}

    bool operator==(const Ring2& o) const { return static_cast<const Base&>(*this) == o; }
    bool operator!=(const Ring2& o) const { return !(*this == o); }

    // Even-odd rule; points exactly on the border get no special treatment.
    // The orientation does not matter.
    bool containsPoint(const Vector2<T>& p) const;
    // Whether the ring and the box share a point: an edge meets the box
    // (borders included), or the box's minimum corner lies inside the ring.
    // False for an empty ring or an empty box.
    bool intersectsBox(const AABB2& box) const;

    // In place: drops points whose successor lies within tol on every axis,
    // then the tips of spikes with their return points; a ring left with
    // fewer than 3 points becomes empty.
    void removeDuplicatePoints(T tol);
    // In place: moves every point by d along the sum of the left normals of
    // its two edges, after removing points within |d| + 0.001 of their
    // neighbours. d > 0 shrinks a counter-clockwise ring, d < 0 grows it.
    void offset(T d);
    // With out: appends the points where edges of the two rings cross
    // strictly inside both edges (eps away from the end points; edges whose
    // cross product is within eps count as parallel) and answers whether out
    // holds any point. Without out: whether the rings are not disjoint.
    bool intersectionPoints(const Ring2& other, std::vector<Vector2<T>>* out, T eps) const;
    // True when the ring has no point, when two edges cross away from shared
    // end points, or when an edge runs back along another edge from a shared
    // end point. Point equality is exact; tol bounds the cross product that
    // counts as parallel and the cosine that counts as opposite. Edges
    // parallel within float rounding of the ring's coordinates (a float step
    // of its largest coordinate at each end) are never tested for a crossing,
    // and run back along each other when both leave a shared end point on
    // the same side: corners in one line stay simple at any scale.
    bool isSelfIntersecting(T tol) const;
    // True when two edges cross strictly inside both (tol away from their
    // ends; edges whose cross product is within tol count as parallel), or
    // when an end point of one edge lies inside another edge (a touch at a
    // vertex or a T-touch, as math::segmentContainsPoint judges it with tol).
    // False for fewer than 2 points.
    bool isDegenerated(T tol) const;

    // Relations evaluated by the geometry library on the counter-clockwise
    // open ring; each is false when a ring is empty.
    bool containsSegmentDirect(const Segment2<T>& segment) const;
    bool containsSegmentReversed(const Segment2<T>& segment) const;
    // The segment lies inside the ring whatever the ring's orientation.
    bool containsSegment(const Segment2<T>& segment) const;
    bool contains(const Ring2& other) const;
    bool isWithin(const Ring2& other) const;
    bool isCoveredBy(const Ring2& other) const;
    bool isDisjoint(const Ring2& other) const;
    bool equals(const Ring2& other) const;
    // Not disjoint and not merely touching.
    bool interiorsIntersect(const Ring2& other) const;
    bool interiorsIntersectSegment(const Segment2<T>& segment) const;
    bool touches(const Ring2& other) const;
    bool overlaps(const Ring2& other) const;

    // Not empty, and no two consecutive points (the last and the first
    // included) equal within 2^-23 relative.
    bool hasDistinctPoints() const;
    // Finite, enough distinct points, no spike, no self-intersection and a
    // positive (counter-clockwise) area.
    bool isValid() const;

    // A copy with the points in reverse order.
    Ring2 reversed() const;

    // Text forms (GeometryText.cpp): "{}" without points, otherwise
    // "Polygon[(x,y),...]" with every float written exactly (64 decimals), a
    // polygon command of the geometry viewer. print logs it at INFO after
    // the prefix.
    std::string toPolygonCommand() const;
    void print(const std::string& prefix) const;
};

// Coordinates equal within 2^-23 relative to their size (at least 1).
template <typename T>
bool nearlyEqual(T a, T b)
{
    return std::abs(a - b) <= T(1.1920929e-7f) * std::max({T(1), std::abs(a), std::abs(b)});
}

// The points taken as an open polyline: finite, at least two distinct
// points, and with three or more, no point where the path turns back on
// itself along a line.
template <typename T>
bool isValidRing(const std::vector<Vector2<T>>& ring);

// Duplicate and spike removal shared by the 2D and 3D rings. Two points are
// near when every coordinate of the second lies within tol of the first.
template <typename Point, typename T>
void removeDuplicatePointsOf(std::vector<Point>& points, T tol)
{
    const size_t n = points.size();
    std::vector<bool> keep(n, true);
    for (size_t i = 0; i < n; ++i)
        keep[i] = !points[i].equals(points[(i + 1) % n], tol);
    size_t w = 0;
    for (size_t i = 0; i < n; ++i)
    {
        if (keep[i])
            points[w++] = points[i];
    }
    points.resize(w);
    if (points.size() < 3)
    {
        points.clear();
        return;
    }

    // A tip whose neighbours are near each other is a spike: drop the tip
    // and the point that returns from it. Neighbours are read from the
    // sequence being compacted.
    const size_t m = points.size();
    bool dropFirst = false;
    w = 0;
    size_t r = 0;
    while (r < m)
    {
        const Point& previous = w > 0 ? points[w - 1] : points[m - 1];
        const Point& next = r + 1 < m ? points[r + 1] : points[0];
        if (previous.equals(next, tol))
        {
            // The tip's return point is the first point when the tip is last.
            if (r + 1 >= m)
                dropFirst = true;
            r += 2;
            continue;
        }
        points[w++] = points[r++];
    }
    points.resize(w);
    if (dropFirst && !points.empty())
        points.erase(points.begin());
    if (points.size() < 3)
        points.clear();
}

extern template class Ring2<float>;
} // namespace math
