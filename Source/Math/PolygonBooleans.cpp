#include "Math/PolygonBooleans.h"

#include "Math/BoostGeometryRegistration.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <numeric>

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

// The bounding box of a polygon's outer ring.
struct Box
{
    float minX;
    float minY;
    float maxX;
    float maxY;
};

// A ring with a coordinate that is not finite gets the infinite box: it is
// overlaid with everything, as a fold would overlay it.
Box boxOf(const Ring2<float>& ring)
{
    Box box{ring[0].x, ring[0].y, ring[0].x, ring[0].y};
    for (const Vector2<float>& p : ring)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
        {
            const float infinity = std::numeric_limits<float>::infinity();
            return Box{-infinity, -infinity, infinity, infinity};
        }
        box.minX = std::min(box.minX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxX = std::max(box.maxX, p.x);
        box.maxY = std::max(box.maxY, p.y);
    }
    return box;
}

// Groups the boxes that overlap or touch, directly or through others: the
// group of each box, numbered from 0 in the order of their first box. Boxes
// closer than `gap` count as touching.
std::vector<size_t> overlappingGroups(const std::vector<Box>& boxes, float gap)
{
    const size_t n = boxes.size();
    std::vector<size_t> parent(n);
    std::iota(parent.begin(), parent.end(), size_t(0));
    auto root = [&parent](size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    // A sweep along x: each box meets only those starting before it ends.
    std::vector<size_t> byMinX(n);
    std::iota(byMinX.begin(), byMinX.end(), size_t(0));
    std::sort(byMinX.begin(), byMinX.end(), [&boxes](size_t a, size_t b) { return boxes[a].minX < boxes[b].minX; });
    for (size_t a = 0; a < n; ++a)
    {
        const Box& first = boxes[byMinX[a]];
        for (size_t b = a + 1; b < n && boxes[byMinX[b]].minX <= first.maxX + gap; ++b)
        {
            const Box& second = boxes[byMinX[b]];
            if (second.minY <= first.maxY + gap && first.minY <= second.maxY + gap)
                parent[root(byMinX[a])] = root(byMinX[b]);
        }
    }
    std::vector<size_t> group(n);
    std::vector<size_t> number(n, n);
    size_t groups = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const size_t r = root(i);
        if (number[r] == n)
            number[r] = groups++;
        group[i] = number[r];
    }
    return group;
}

// Unites the members of one group pairwise, level by level, and appends the
// result. A lone polygon still goes through the library, as the first step
// of a fold would take it, so that every output ring is the library's.
template <typename Result>
void uniteGroup(std::vector<MultiPolygon2>& level, Result& result)
{
    if (level.size() == 1)
        level.emplace_back();
    while (level.size() > 1)
    {
        std::vector<MultiPolygon2> next((level.size() + 1) / 2);
        for (size_t i = 0; i + 1 < level.size(); i += 2)
            bg::union_(level[i], level[i + 1], next[i / 2]);
        if (level.size() % 2 == 1)
            next.back() = std::move(level.back());
        level.swap(next);
    }
    result.insert(result.end(), std::make_move_iterator(level[0].begin()), std::make_move_iterator(level[0].end()));
}

// The union of the polygons appended to result; throws what the library throws.
template <typename Result>
void uniteAll(const PolygonList& polygons, Result& result)
{
    std::vector<const Polygon2*> kept;
    std::vector<Box> boxes;
    float extent = 0.0f;
    for (const Polygon2& polygon : polygons)
    {
        if (polygon.outer.empty())
            continue;
        kept.push_back(&polygon);
        boxes.push_back(boxOf(polygon.outer));
        const Box& box = boxes.back();
        extent = std::max({extent, std::fabs(box.minX), std::fabs(box.minY), std::fabs(box.maxX), std::fabs(box.maxY)});
    }
    if (kept.empty())
        return;
    // The library snaps points to a grid spread over its inputs' box before it
    // overlays them; boxes this close could meet on that grid, so they are
    // united as a fold would unite them.
    const float gap = 1e-5f * std::max(extent, 1.0f);
    const std::vector<size_t> group = overlappingGroups(boxes, gap);
    // Each group's members in the order of their boxes' lower left corners, so
    // that the pairs at each level are neighbours and their unions stay small.
    std::vector<size_t> order(kept.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (group[a] != group[b])
            return group[a] < group[b];
        if (boxes[a].minX != boxes[b].minX)
            return boxes[a].minX < boxes[b].minX;
        if (boxes[a].minY != boxes[b].minY)
            return boxes[a].minY < boxes[b].minY;
        return a < b;
    });
    std::vector<MultiPolygon2> level;
    for (size_t start = 0; start < order.size();)
    {
        size_t end = start;
        level.clear();
        for (; end < order.size() && group[order[end]] == group[order[start]]; ++end)
            level.push_back(MultiPolygon2{*kept[order[end]]});
        uniteGroup(level, result);
        start = end;
    }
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

void computeUnionOfAll(const PolygonList& polygons, PolygonList& out)
{
    appendOverlay("union", out, [&](PolygonList& result) { uniteAll(polygons, result); });
}

void computeDifferenceOfAll(const MultiPolygon2& a, const PolygonList& removed, PolygonList& out)
{
    if (removed.size() == 1)
    {
        differenceOf(a, removed[0], out);
        return;
    }
    if (isEmpty(a))
        return;
    appendOverlay("difference", out, [&](PolygonList& result) {
        MultiPolygon2 united;
        uniteAll(removed, united);
        bg::difference(a, united, result);
    });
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
