#pragma once

#include "Math/Polygon.h"
#include "Math/Ring2.h"
#include "Math/Segment2.h"

#include <vector>

namespace math
{
// Conversions of rings, polygons and segments into point lists, which the
// overlay code reads as line strings. Outputs are appended to unless a
// routine says it replaces or resizes them.
template <typename T>
using PointList2 = std::vector<Vector2<T>>;
template <typename T>
using PointLists2 = std::vector<LineString2<T>>;

// Appends the ring's points in order, without closing.
template <typename T>
void appendRingPoints(const std::vector<Vector2<T>>& ring, PointList2<T>& points)
{
    points.insert(points.end(), ring.begin(), ring.end());
}

// Clears the output, then appends the ring's points.
template <typename T>
void assignRingPoints(const std::vector<Vector2<T>>& ring, PointList2<T>& points)
{
    points.clear();
    appendRingPoints(ring, points);
}

// Appends the ring's points and its first point again; nothing for an empty ring.
template <typename T>
void closeRing(const std::vector<Vector2<T>>& ring, PointList2<T>& points)
{
    if (ring.empty())
        return;
    appendRingPoints(ring, points);
    points.push_back(ring.front());
}

// One unclosed list per ring; the output is resized to the ring count.
template <typename T>
void ringsToPointLists(const std::vector<Ring2<T>>& rings, PointLists2<T>& lists)
{
    lists.resize(rings.size());
    for (size_t i = 0; i < rings.size(); ++i)
        assignRingPoints(rings[i], lists[i]);
}

// One list per polygon: its outer ring closed by its first point. Holes are
// not converted.
template <typename T>
void polygonsToPointLists(const std::vector<Polygon<Ring2<T>>>& polygons, PointLists2<T>& lists)
{
    lists.resize(polygons.size());
    for (size_t i = 0; i < polygons.size(); ++i)
    {
        lists[i].clear();
        closeRing(polygons[i].outer, lists[i]);
    }
}

// The output becomes a single list holding start and end.
template <typename T>
void segmentToPointLists(const Segment2<T>& segment, PointLists2<T>& lists)
{
    lists.resize(1);
    lists[0].clear();
    Segment2<T>::appendPoints(segment, lists[0]);
}

// One two-point list per segment, in order; the output is resized.
template <typename T>
void segmentsToPointLists(const std::vector<Segment2<T>>& segments, PointLists2<T>& lists)
{
    lists.resize(segments.size());
    for (size_t i = 0; i < segments.size(); ++i)
    {
        lists[i].clear();
        Segment2<T>::appendPoints(segments[i], lists[i]);
    }
}

// Appends the segments between consecutive points of every ring; the
// closing segment is not added.
template <typename T>
void ringsToSegments(const std::vector<Ring2<T>>& rings, std::vector<Segment2<T>>& segments)
{
    for (const Ring2<T>& ring : rings)
    {
        for (size_t i = 1; i < ring.size(); ++i)
            segments.emplace_back(ring[i - 1], ring[i]);
    }
}

// Resizes the output to the same count and copies every ring.
template <typename Ring>
void copyRings(const std::vector<Ring>& rings, std::vector<Ring>& out)
{
    out.resize(rings.size());
    for (size_t i = 0; i < rings.size(); ++i)
        out[i].assign(rings[i].begin(), rings[i].end());
}
} // namespace math
