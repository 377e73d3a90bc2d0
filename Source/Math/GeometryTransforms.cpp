/*
 * Moves points in place by an offset or a transform, keeping the loops apart from the arithmetic.
 * The public functions wrap their offset or transform in a small closure and hand it to a shared
 * loop, which overwrites each element with its image. Nested containers are walked down to their
 * point lists. Sizes and order stay as they were, except that transformAppend grows its output.
 */
#include "Math/GeometryTransforms.h"

#include "Utilities/VectorGrowth.h"

namespace math
{
namespace
{
// Replaces every point by map(point), in order.
template <typename Points, typename Map>
void mapPoints(Points& points, const Map& map)
{
    for (auto& p : points)
        p = map(p);
}

// Replaces both end points of every segment by map(point).
template <typename Segments, typename Map>
void mapSegments(Segments& segments, const Map& map)
{
    for (auto& segment : segments)
    {
        segment.start = map(segment.start);
        segment.end = map(segment.end);
    }
}

// The offset is captured by value, so translate(points, points[0]) moves the whole list by one
// amount: (1, 2), (4, 4) becomes (2, 4), (5, 6). A captured reference would change as soon as the
// first point is overwritten.
auto by(const Vector2<float>& offset)
{
    return [offset](const Vector2<float>& p) { return p + offset; };
}

auto by(const Vector3<float>& offset)
{
    return [offset](const Vector3<float>& p) { return p + offset; };
}

// Vectors prefer the two plain overloads, so this one serves the transforms. It captures a
// reference, so the closure must not outlive the transform; the callers below use it within one
// expression.
template <typename Transform>
auto by(const Transform& transform)
{
    return [&transform](const auto& p) { return transform.transformPoint(p); };
}
} // namespace

void translate(std::vector<Vector2<float>>& points, const Vector2<float>& offset)
{
    mapPoints(points, by(offset));
}

void translate(std::vector<Vector3<float>>& points, const Vector3<float>& offset)
{
    mapPoints(points, by(offset));
}

void translate(Polygon2& polygon, const Vector2<float>& offset)
{
    translate(polygon.outer, offset);
    translateRings2(polygon.inners, offset);
}

void translate(MultiPolygon2& polygons, const Vector2<float>& offset)
{
    for (Polygon2& polygon : polygons)
        translate(polygon, offset);
}

void translateRings2(std::vector<Ring2<float>>& rings, const Vector2<float>& offset)
{
    for (Ring2<float>& ring : rings)
        translate(ring, offset);
}

void translatePolylines3(std::vector<std::vector<Vector3<float>>>& polylines, const Vector3<float>& offset)
{
    for (std::vector<Vector3<float>>& polyline : polylines)
        translate(polyline, offset);
}

void translateSegments2(std::vector<Segment2<float>>& segments, const Vector2<float>& offset)
{
    mapSegments(segments, by(offset));
}

void transform(std::vector<Vector2<float>>& points, const Transform2& transform)
{
    mapPoints(points, by(transform));
}

void transformRing2(Ring2<float>& ring, const Transform2& transform)
{
    mapPoints(ring, by(transform));
}

void transformAppend(const std::vector<Vector2<float>>& points, const Transform2& transform,
                     std::vector<Vector2<float>>& output)
{
    // Reserving first and walking by index keeps this sound when output is
    // points itself: appending would otherwise move the elements being read.
    const size_t count = points.size();
    utilities::reserveForAppend(output, count);
    // The bound is the count taken beforehand: with one list as both arguments, 3 points become 6
    // and the loop stops, whereas points.size() would grow with each step.
    for (size_t i = 0; i < count; ++i)
        output.push_back(transform.transformPoint(points[i]));
}

void transformSegments2(std::vector<Segment2<float>>& segments, const Transform2& transform)
{
    mapSegments(segments, by(transform));
}

void transform(std::vector<Vector3<float>>& points, const Transform3& transform)
{
    mapPoints(points, by(transform));
}

void transformPolylines3(std::vector<std::vector<Vector3<float>>>& polylines, const Transform3& transform)
{
    // The parameter hides the function of the same name, so a plain call to transform would not
    // compile here; mapPoints is called directly instead.
    for (std::vector<Vector3<float>>& polyline : polylines)
        mapPoints(polyline, by(transform));
}

void transformPolygons3(std::vector<Polygon<Ring3<float>>>& polygons, const Transform3& transform)
{
    for (Polygon<Ring3<float>>& polygon : polygons)
    {
        mapPoints(polygon.outer, by(transform));
        for (Ring3<float>& hole : polygon.inners)
            mapPoints(hole, by(transform));
    }
}

void transformSegments3(std::vector<Segment3<float>>& segments, const Transform3& transform)
{
    mapSegments(segments, by(transform));
}
} // namespace math
