#include "Math/PolygonBooleans.h"

#include "Math/BoostGeometryRegistration.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>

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
// overlaid with everything, as a fold would overlay it. The rings in double
// hold float coordinates, so their boxes are exact in float.
template <typename T>
Box boxOf(const Ring2<T>& ring)
{
    Box box{float(ring[0].x), float(ring[0].y), float(ring[0].x), float(ring[0].y)};
    for (const Vector2<T>& p : ring)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
        {
            const float infinity = std::numeric_limits<float>::infinity();
            return Box{-infinity, -infinity, infinity, infinity};
        }
        box.minX = std::min(box.minX, float(p.x));
        box.minY = std::min(box.minY, float(p.y));
        box.maxX = std::max(box.maxX, float(p.x));
        box.maxY = std::max(box.maxY, float(p.y));
    }
    return box;
}

bool boxesMeet(const Box& a, const Box& b, float gap)
{
    return a.minX <= b.maxX + gap && b.minX <= a.maxX + gap && a.minY <= b.maxY + gap && b.minY <= a.maxY + gap;
}

// The indices of the polygons with an outer ring, by cluster: polygons whose
// boxes are linked by a chain of meeting boxes form one. Each cluster lists
// its polygons in list order, and the clusters come in the order of their
// first polygon. Polygons of different clusters lie apart.
std::vector<std::vector<size_t>> clustersOf(const PolygonList& polygons)
{
    std::vector<size_t> kept;
    std::vector<Box> boxes;
    for (size_t i = 0; i < polygons.size(); ++i)
    {
        if (polygons[i].outer.empty())
            continue;
        kept.push_back(i);
        boxes.push_back(boxOf(polygons[i].outer));
    }
    if (kept.empty())
        return {};
    Box extent = boxes[0];
    for (const Box& box : boxes)
        extent = Box{std::min(extent.minX, box.minX), std::min(extent.minY, box.minY),
                     std::max(extent.maxX, box.maxX), std::max(extent.maxY, box.maxY)};
    // The library snaps points to a grid spread over its inputs' box before
    // it overlays them; boxes this close could meet on that grid, so they
    // count as meeting.
    const float largest = std::max({std::fabs(extent.minX), std::fabs(extent.minY), std::fabs(extent.maxX),
                                    std::fabs(extent.maxY), 1.0f});
    const float gap = 1e-5f * largest;

    // Clusters by union-find over the pairs of meeting boxes, found by a
    // sweep along x.
    std::vector<size_t> parent(kept.size());
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = i;
    auto root = [&parent](size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    std::vector<size_t> byLeft(kept.size());
    for (size_t i = 0; i < byLeft.size(); ++i)
        byLeft[i] = i;
    std::sort(byLeft.begin(), byLeft.end(), [&boxes](size_t a, size_t b) { return boxes[a].minX < boxes[b].minX; });
    for (size_t i = 0; i < byLeft.size(); ++i)
    {
        const Box& a = boxes[byLeft[i]];
        for (size_t j = i + 1; j < byLeft.size() && !(boxes[byLeft[j]].minX > a.maxX + gap); ++j)
        {
            if (!boxesMeet(a, boxes[byLeft[j]], gap))
                continue;
            const size_t ra = root(byLeft[i]);
            const size_t rb = root(byLeft[j]);
            // The smaller index leads, so clusters come out in list order.
            parent[std::max(ra, rb)] = std::min(ra, rb);
        }
    }

    // Each cluster's polygons in list order, clusters by their first polygon.
    std::vector<std::vector<size_t>> clusters;
    std::vector<size_t> clusterOf(kept.size(), SIZE_MAX);
    for (size_t i = 0; i < kept.size(); ++i)
    {
        const size_t r = root(i);
        if (clusterOf[r] == SIZE_MAX)
        {
            clusterOf[r] = clusters.size();
            clusters.emplace_back();
        }
        clusters[clusterOf[r]].push_back(kept[i]);
    }
    return clusters;
}

// The union of the polygons appended to result; throws what the library
// throws. Each cluster is folded alone, one polygon at a time in list order,
// and the clusters' unions, which lie apart, are appended side by side. A
// fold over the whole list would carry every other cluster through each of
// its overlays; measured on plans of overlapping rooms, a fold within the
// cluster was as fast as pairing its polygons in a balanced tree or dealing
// them into groups of boxes apart, and unlike those it computes every
// crossing from the same operands as the plain fold does.
void uniteAll(const PolygonList& polygons, PolygonList& result)
{
    // A cluster of one polygon still goes through the library, as the first
    // step of a fold would take it, so that every output ring is the
    // library's.
    for (const std::vector<size_t>& cluster : clustersOf(polygons))
    {
        MultiPolygon2 united;
        for (size_t index : cluster)
        {
            MultiPolygon2 next;
            bg::union_(united, polygons[index], next);
            united.swap(next);
        }
        result.insert(result.end(), std::make_move_iterator(united.begin()), std::make_move_iterator(united.end()));
    }
}

// The overlays of a difference of all in double: every float coordinate is
// exact in double, and the crossings the library computes are kept far finer
// than the float steps between the corners of the inputs.
using PolygonInDouble = Polygon<Ring2<double>>;
using MultiPolygonInDouble = MultiPolygon<PolygonInDouble>;

Ring2<double> inDouble(const Ring2<float>& ring)
{
    Ring2<double> wide;
    wide.reserve(ring.size());
    for (const Vector2<float>& p : ring)
        wide.emplace_back(p.x, p.y);
    return wide;
}

PolygonInDouble inDouble(const Polygon2& polygon)
{
    PolygonInDouble wide;
    wide.outer = inDouble(polygon.outer);
    wide.inners.reserve(polygon.inners.size());
    for (const Ring2<float>& hole : polygon.inners)
        wide.inners.push_back(inDouble(hole));
    return wide;
}

// Pieces below this area (a square millimetre of the plan) are the
// overlay's noise: in double, walls whose faces meet a few float steps apart
// leave slivers between them that the float overlay never made.
constexpr double kNoiseArea = 1e-6;

// A polygon to take off whose area is below this (a square centimetre) and
// that the library calls invalid is a wall a fraction of a micrometre thick
// whose faces float rounding laid on its axis: it has nothing to take off,
// and a difference with it keeps nothing.
constexpr double kDegenerateArea = 1e-4;

bool hasNothingToTakeOff(const Polygon2& polygon)
{
    return std::fabs(signedAreaInDouble(polygon.outer)) < kDegenerateArea && !bg::is_valid(polygon);
}

// The ring rounded to float, points that rounding merges taken once; false
// when fewer than three points or no more than the noise's area are left.
bool roundedToFloat(const Ring2<double>& wide, Ring2<float>& ring)
{
    ring.clear();
    ring.reserve(wide.size());
    for (const Vector2<double>& p : wide)
    {
        const Vector2<float> rounded(static_cast<float>(p.x), static_cast<float>(p.y));
        if (ring.empty() || !(ring.back() == rounded))
            ring.push_back(rounded);
    }
    while (ring.size() > 1 && ring.back() == ring.front())
        ring.pop_back();
    return ring.size() >= 3 && std::fabs(signedAreaInDouble(ring)) > kNoiseArea;
}

void appendRoundedToFloat(const MultiPolygonInDouble& polygons, PolygonList& out)
{
    for (const PolygonInDouble& wide : polygons)
    {
        Polygon2 polygon;
        if (!roundedToFloat(wide.outer, polygon.outer))
            continue;
        for (const Ring2<double>& wideHole : wide.inners)
        {
            Ring2<float> hole;
            if (roundedToFloat(wideHole, hole))
                polygon.inners.push_back(std::move(hole));
        }
        out.push_back(std::move(polygon));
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
    if (isEmpty(a) || isEmpty(b))
        return false;
    return detail::guardedQuery("interiorsIntersect", true, [&] {
        return !bg::disjoint(a, b) && !detail::isMereTouch(bg::relation(a, b).str());
    });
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
    // Polygons that meet others are taken off one at a time. Uniting them
    // first and subtracting the union once went wrong on walls at an angle:
    // two walls compute their shared corner each on its own, a few float
    // steps apart, and the union of such outlines came back crossing itself
    // or with a spike the library still calls valid; the one difference then
    // kept nothing, or everything, depending on the order of the list. The
    // polygons alone in their clusters lie apart, so together they are a
    // valid multipolygon as they stand, and go in one overlay.
    appendOverlay("difference", out, [&](PolygonList& result) {
        MultiPolygonInDouble remaining;
        remaining.reserve(a.size());
        for (const Polygon2& polygon : a)
            remaining.push_back(inDouble(polygon));
        PolygonList kept;
        kept.reserve(removed.size());
        for (const Polygon2& polygon : removed)
            if (!polygon.outer.empty() && !hasNothingToTakeOff(polygon))
                kept.push_back(polygon);
        const std::vector<std::vector<size_t>> clusters = clustersOf(kept);
        MultiPolygonInDouble apart;
        for (const std::vector<size_t>& cluster : clusters)
            if (cluster.size() == 1)
                apart.push_back(inDouble(kept[cluster[0]]));
        MultiPolygonInDouble next;
        auto subtract = [&remaining, &next](const auto& polygons) {
            next.clear();
            bg::difference(remaining, polygons, next);
            remaining.swap(next);
        };
        if (!apart.empty())
            subtract(apart);
        for (const std::vector<size_t>& cluster : clusters)
        {
            if (cluster.size() == 1)
                continue;
            for (size_t index : cluster)
            {
                if (remaining.empty())
                    return;
                subtract(inDouble(kept[index]));
            }
        }
        appendRoundedToFloat(remaining, result);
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
    return !isEmpty(a) && !isEmpty(b) && detail::guardedQuery("contains", false, [&] { return bg::within(b, a); });
}

bool contains(const Ring2<float>& a, const Ring2<float>& b)
{
    return !isEmpty(a) && !isEmpty(b) && detail::guardedQuery("contains", false, [&] { return bg::within(b, a); });
}

bool intersects(const Ring2<float>& a, const Ring2<float>& b)
{
    return !isEmpty(a) && !isEmpty(b) && detail::guardedQuery("intersects", true, [&] { return bg::intersects(a, b); });
}

bool intersects(const Ring2<float>& a, const MultiPolygon2& b)
{
    return !isEmpty(a) && !isEmpty(b) && detail::guardedQuery("intersects", true, [&] { return bg::intersects(a, b); });
}

bool intersects(const MultiPolygon2& a, const MultiPolygon2& b)
{
    return !isEmpty(a) && !isEmpty(b) && detail::guardedQuery("intersects", true, [&] { return bg::intersects(a, b); });
}

bool intersects(const MultiPolygon2& a, const std::vector<Segment2<float>>& segments)
{
    return !isEmpty(a) && !segments.empty() &&
           detail::guardedQuery("intersects", true, [&] { return bg::intersects(toLines(segments), a); });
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

namespace
{
// The pieces that the geometry operation leaves of each line string, in
// order; a line the library rejects is logged and leaves nothing.
template <typename Operation>
void linePiecesAgainstArea(const MultiLineString2<float>& lines, const MultiPolygon2& area,
                           MultiLineString2<float>& result, const char* what, Operation&& operation)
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
            operation(line, area, linePieces);
            pieces.insert(pieces.end(), linePieces.begin(), linePieces.end());
        }
        catch (const std::exception& e)
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "%s failed: %s", what, e.what());
        }
    }
    result.resize(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i)
        result[i].assign(pieces[i].begin(), pieces[i].end());
}
} // namespace

void subtractAreaFromLines(const MultiLineString2<float>& lines, const MultiPolygon2& area,
                           MultiLineString2<float>& result)
{
    linePiecesAgainstArea(lines, area, result, "Line difference",
                          [](const LineString2<float>& line, const MultiPolygon2& shape,
                             MultiLineString2<float>& out) { bg::difference(line, shape, out); });
}

void intersectLinesWithArea(const MultiLineString2<float>& lines, const MultiPolygon2& area,
                            MultiLineString2<float>& result)
{
    linePiecesAgainstArea(lines, area, result, "Line intersection",
                          [](const LineString2<float>& line, const MultiPolygon2& shape,
                             MultiLineString2<float>& out) { bg::intersection(line, shape, out); });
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
