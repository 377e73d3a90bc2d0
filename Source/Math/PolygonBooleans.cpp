#include "Math/PolygonBooleans.h"

#include "Math/BoostGeometryRegistration.h"
#include "Utilities/Log.h"

#include <exception>

namespace bg = boost::geometry;

namespace math
{
namespace
{
bool isEmpty(const Ring2<float>& ring)
{
    return ring.empty();
}

bool isEmpty(const MultiPolygon2& polygons)
{
    for (const Polygon2& polygon : polygons)
    {
        if (!isEmpty(polygon))
            return false;
    }
    return true;
}

bool isEmpty(const MultiLineString2<float>& lines)
{
    for (const LineString2<float>& line : lines)
    {
        if (!line.empty())
            return false;
    }
    return true;
}

MultiLineString2<float> toLines(const std::vector<Segment2<float>>& segments)
{
    MultiLineString2<float> lines;
    lines.reserve(segments.size());
    for (const Segment2<float>& s : segments)
    {
        LineString2<float> line;
        line.push_back(s.start);
        line.push_back(s.end);
        lines.push_back(std::move(line));
    }
    return lines;
}

// Runs one overlay into a scratch list and appends it to out only when the
// library finished: a rejected input leaves out as it was.
template <typename Operation>
void appendOverlay(const char* name, PolygonList& out, Operation operation)
{
    PolygonList result;
    try
    {
        operation(result);
    }
    catch (const std::exception& e)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Polygon %s failed: %s", name, e.what());
        return;
    }
    out.insert(out.end(), std::make_move_iterator(result.begin()), std::make_move_iterator(result.end()));
}

template <typename A, typename B>
void unionOf(const A& a, const B& b, PolygonList& out)
{
    if (isEmpty(a) && isEmpty(b))
        return;
    appendOverlay("union", out, [&](PolygonList& result) { bg::union_(a, b, result); });
}

template <typename A, typename B>
void intersectionOf(const A& a, const B& b, PolygonList& out)
{
    if (isEmpty(a) || isEmpty(b))
        return;
    appendOverlay("intersection", out, [&](PolygonList& result) { bg::intersection(a, b, result); });
}

template <typename A, typename B>
void differenceOf(const A& a, const B& b, PolygonList& out)
{
    if (isEmpty(a))
        return;
    appendOverlay("difference", out, [&](PolygonList& result) { bg::difference(a, b, result); });
}

template <typename A, typename B>
bool interiorsIntersectOf(const A& a, const B& b)
{
    if (isEmpty(a) || isEmpty(b) || bg::disjoint(a, b))
        return false;
    return !detail::isMereTouch(bg::relation(a, b).str());
}
} // namespace

void computeUnion(const Polygon2& a, const Polygon2& b, PolygonList& out)
{
    unionOf(a, b, out);
}
void computeUnion(const Polygon2& a, const MultiPolygon2& b, PolygonList& out)
{
    unionOf(a, b, out);
}
void computeUnion(const MultiPolygon2& a, const Polygon2& b, PolygonList& out)
{
    unionOf(b, a, out);
}
void computeUnion(const MultiPolygon2& a, const MultiPolygon2& b, PolygonList& out)
{
    unionOf(a, b, out);
}
void computeUnion(const MultiPolygon2& a, const Ring2<float>& b, PolygonList& out)
{
    unionOf(a, b, out);
}

void computeIntersection(const Polygon2& a, const Polygon2& b, PolygonList& out)
{
    intersectionOf(a, b, out);
}
void computeIntersection(const Polygon2& a, const MultiPolygon2& b, PolygonList& out)
{
    intersectionOf(a, b, out);
}
void computeIntersection(const MultiPolygon2& a, const Polygon2& b, PolygonList& out)
{
    intersectionOf(b, a, out);
}
void computeIntersection(const MultiPolygon2& a, const MultiPolygon2& b, PolygonList& out)
{
    intersectionOf(a, b, out);
}
void computeIntersection(const Ring2<float>& a, const MultiPolygon2& b, PolygonList& out)
{
    intersectionOf(b, a, out);
}

void computeDifference(const Polygon2& a, const Polygon2& b, PolygonList& out)
{
    differenceOf(a, b, out);
}
void computeDifference(const Polygon2& a, const MultiPolygon2& b, PolygonList& out)
{
    differenceOf(a, b, out);
}
void computeDifference(const MultiPolygon2& a, const Polygon2& b, PolygonList& out)
{
    differenceOf(a, b, out);
}
void computeDifference(const MultiPolygon2& a, const MultiPolygon2& b, PolygonList& out)
{
    differenceOf(a, b, out);
}

bool contains(const MultiPolygon2& a, const Ring2<float>& b)
{
    return !isEmpty(a) && !isEmpty(b) && bg::within(b, a);
}

bool contains(const Ring2<float>& a, const Ring2<float>& b)
{
    return !isEmpty(a) && !isEmpty(b) && bg::within(b, a);
}

bool intersects(const Ring2<float>& a, const Ring2<float>& b)
{
    return !isEmpty(a) && !isEmpty(b) && bg::intersects(a, b);
}

bool intersects(const Ring2<float>& a, const MultiPolygon2& b)
{
    return !isEmpty(a) && !isEmpty(b) && bg::intersects(a, b);
}

bool intersects(const MultiPolygon2& a, const MultiPolygon2& b)
{
    return !isEmpty(a) && !isEmpty(b) && bg::intersects(a, b);
}

bool intersects(const MultiPolygon2& a, const std::vector<Segment2<float>>& segments)
{
    return !isEmpty(a) && !segments.empty() && bg::intersects(toLines(segments), a);
}

bool interiorsIntersect(const MultiPolygon2& a, const MultiPolygon2& b)
{
    return interiorsIntersectOf(a, b);
}

bool interiorsIntersect(const MultiPolygon2& a, const std::vector<Segment2<float>>& segments)
{
    // The matrix of the segments against the area.
    return interiorsIntersectOf(toLines(segments), a);
}

void convexHull(const std::vector<Vector2<float>>& points, Ring2<float>& hull)
{
    if (points.empty())
        return;
    const bg::model::multi_point<Vector2<float>> cloud(points.begin(), points.end());
    Ring2<float> result;
    bg::convex_hull(cloud, result);
    hull.insert(hull.end(), result.begin(), result.end());
}

void subtractAreaFromLines(const MultiLineString2<float>& lines, const MultiPolygon2& area,
                           MultiLineString2<float>& result)
{
    // Kept per thread: wall outlines are recomputed often, and reusing the
    // capacity spares the allocations.
    thread_local MultiLineString2<float> copies;
    thread_local MultiLineString2<float> pieces;
    copies.clear();
    pieces.clear();
    copies.insert(copies.end(), lines.begin(), lines.end());
    for (const LineString2<float>& line : copies)
    {
        if (line.empty())
            continue;
        try
        {
            MultiLineString2<float> linePieces;
            bg::difference(line, area, linePieces);
            pieces.insert(pieces.end(), linePieces.begin(), linePieces.end());
        }
        catch (const std::exception& e)
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Line difference failed: %s", e.what());
        }
    }
    result.resize(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i)
        result[i].assign(pieces[i].begin(), pieces[i].end());
}

bool isEmpty(const Polygon2& polygon)
{
    if (!polygon.outer.empty())
        return false;
    for (const Ring2<float>& hole : polygon.inners)
    {
        if (!hole.empty())
            return false;
    }
    return true;
}

namespace
{
// The shoelace sum in the precision of Real.
template <typename Real>
Real shoelaceArea(const std::vector<Vector2<float>>& ring)
{
    const size_t n = ring.size();
    if (n < 3)
        return Real(0);
    auto term = [](const Vector2<float>& a, const Vector2<float>& b) {
        return Real(a.x) * Real(b.y) - Real(a.y) * Real(b.x);
    };
    Real sum = Real(0);
    for (size_t i = 0; i + 1 < n; ++i)
        sum += term(ring[i], ring[i + 1]);
    if (!(ring[n - 1] == ring[0]))
        sum += term(ring[n - 1], ring[0]);
    return sum * Real(0.5);
}
} // namespace

float signedArea(const std::vector<Vector2<float>>& ring)
{
    return shoelaceArea<float>(ring);
}

double signedAreaInDouble(const std::vector<Vector2<float>>& ring)
{
    return shoelaceArea<double>(ring);
}
} // namespace math
