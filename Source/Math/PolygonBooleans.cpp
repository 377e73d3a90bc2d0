#include "Math/PolygonBooleans.h"

#include "Math/BoostGeometryRegistration.h"
#include "Math/OverlayWithoutRescaling.h"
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

// Whether a ring is thinner than float coordinates can draw: its mean width
// (twice its area over its perimeter) is below two float steps at its
// largest coordinate. A polygon to take off with such an outline is a wall a
// fraction of a micrometre thick whose faces rounding laid on or across its
// axis: whatever the library makes of it, it has nothing to take off. A
// result ring of that kind is a sliver the overlays left between faces that
// meet only to a few float steps.
bool isThinnerThanFloat(const Ring2<float>& ring)
{
    double perimeter = 0.0;
    float largest = 0.0f;
    for (size_t i = 0; i < ring.size(); ++i)
    {
        const Vector2<float>& p = ring[i];
        const Vector2<float>& q = ring[(i + 1) % ring.size()];
        perimeter += std::hypot(double(q.x) - p.x, double(q.y) - p.y);
        largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
    }
    if (!std::isfinite(perimeter))
        return false;
    const double step = double(std::nextafter(largest, std::numeric_limits<float>::infinity())) - largest;
    return 2.0 * std::fabs(signedAreaInDouble(ring)) < 2.0 * step * perimeter;
}

// The ring rounded to float, points that rounding merges taken once; false
// when fewer than three points, no more than the noise's area or a sliver
// thinner than float are left.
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
    return ring.size() >= 3 && std::fabs(signedAreaInDouble(ring)) > kNoiseArea && !isThinnerThanFloat(ring);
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

MultiPolygonInDouble inDouble(const MultiPolygon2& polygons)
{
    MultiPolygonInDouble wide;
    wide.reserve(polygons.size());
    for (const Polygon2& polygon : polygons)
        wide.push_back(inDouble(polygon));
    return wide;
}

// Calls visit(p, q) for every edge of the polygon's rings.
template <typename Visit>
void forEachEdge(const PolygonInDouble& polygon, Visit visit)
{
    auto ring = [&visit](const Ring2<double>& r) {
        for (size_t i = 0; i < r.size(); ++i)
            visit(r[i], r[(i + 1) % r.size()]);
    };
    ring(polygon.outer);
    for (const Ring2<double>& hole : polygon.inners)
        ring(hole);
}

double distanceToEdge(const Vector2<double>& point, const Vector2<double>& p, const Vector2<double>& q)
{
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((point.x - p.x) * dx + (point.y - p.y) * dy) / length2 : 0.0;
    t = std::min(1.0, std::max(0.0, t));
    return std::hypot(point.x - (p.x + t * dx), point.y - (p.y + t * dy));
}

// A point well inside the polygon: the middle of the widest span inside it
// along the line across the middle of its box. False when that span is
// narrower than twice the clearance asked for.
bool interiorPoint(const PolygonInDouble& polygon, double clearance, Vector2<double>& point)
{
    if (polygon.outer.size() < 3)
        return false;
    double minY = polygon.outer[0].y;
    double maxY = minY;
    for (const Vector2<double>& p : polygon.outer)
    {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double y = 0.5 * (minY + maxY);
    std::vector<double> crossings;
    forEachEdge(polygon, [&](const Vector2<double>& p, const Vector2<double>& q) {
        // Half-open in y, so that a corner on the line counts once.
        if ((p.y <= y) != (q.y <= y))
            crossings.push_back(p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y));
    });
    std::sort(crossings.begin(), crossings.end());
    double widest = 0.0;
    for (size_t i = 0; i + 1 < crossings.size(); i += 2)
    {
        if (crossings[i + 1] - crossings[i] > widest)
        {
            widest = crossings[i + 1] - crossings[i];
            point = Vector2<double>(0.5 * (crossings[i] + crossings[i + 1]), y);
        }
    }
    if (widest <= 2.0 * clearance)
        return false;
    bool clear = true;
    forEachEdge(polygon, [&](const Vector2<double>& p, const Vector2<double>& q) {
        clear = clear && distanceToEdge(point, p, q) > clearance;
    });
    return clear;
}

// Even-odd over every ring of every polygon.
bool holdsPoint(const MultiPolygonInDouble& polygons, const Vector2<double>& point)
{
    bool inside = false;
    for (const PolygonInDouble& polygon : polygons)
        forEachEdge(polygon, [&](const Vector2<double>& p, const Vector2<double>& q) {
            if ((p.y <= point.y) != (q.y <= point.y) &&
                point.x < p.x + (point.y - p.y) * (q.x - p.x) / (q.y - p.y))
                inside = !inside;
        });
    return inside;
}

// Whether the open ring is convex and counter-clockwise, corners in one line
// allowed.
bool isConvex(const Ring2<double>& ring)
{
    const size_t n = ring.size();
    if (n < 3)
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2<double>& a = ring[i];
        const Vector2<double>& b = ring[(i + 1) % n];
        const Vector2<double>& c = ring[(i + 2) % n];
        const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        const double scale = std::hypot(b.x - a.x, b.y - a.y) * std::hypot(c.x - b.x, c.y - b.y);
        if (cross < -1e-9 * scale)
            return false;
    }
    return true;
}

// The signed area of the ring clipped to the convex, counter-clockwise
// polygon, one half-plane of its edges at a time. Clipping a ring of any
// shape so gives a ring, perhaps with edges running back along each other,
// whose signed area is that of the ring's part inside the polygon.
double clippedArea(const Ring2<double>& ring, const Ring2<double>& convex, std::vector<Vector2<double>>& scratch,
                   std::vector<Vector2<double>>& clipped)
{
    clipped.assign(ring.begin(), ring.end());
    for (size_t e = 0; e < convex.size() && !clipped.empty(); ++e)
    {
        const Vector2<double>& p = convex[e];
        const Vector2<double>& q = convex[(e + 1) % convex.size()];
        const auto side = [&p, &q](const Vector2<double>& v) {
            return (q.x - p.x) * (v.y - p.y) - (q.y - p.y) * (v.x - p.x);
        };
        scratch.clear();
        for (size_t i = 0; i < clipped.size(); ++i)
        {
            const Vector2<double>& u = clipped[i];
            const Vector2<double>& v = clipped[(i + 1) % clipped.size()];
            const double su = side(u);
            const double sv = side(v);
            if (su >= 0.0)
                scratch.push_back(u);
            if ((su >= 0.0) != (sv >= 0.0))
            {
                const double t = su / (su - sv);
                scratch.emplace_back(u.x + t * (v.x - u.x), u.y + t * (v.y - u.y));
            }
        }
        clipped.swap(scratch);
    }
    double area = 0.0;
    for (size_t i = 0; i < clipped.size(); ++i)
    {
        const Vector2<double>& u = clipped[i];
        const Vector2<double>& v = clipped[(i + 1) % clipped.size()];
        area += u.x * v.y - v.x * u.y;
    }
    return 0.5 * area;
}

// The three overlays a step can be computed by, in the order they are tried.
enum class Overlay
{
    eRescaled,
    eUnrescaled,
    eFloat
};

// A shape from which polygons are taken off one step at a time, each step's
// result checked before it is kept. The library's overlays occasionally go
// wrong where a polygon shares edges or corners with the shape: a step gives
// back the outer ring without its hole, takes nothing off a polygon inside,
// loses a piece, or leaves a remainder the library itself calls invalid, and
// every later step builds on it. A step's result is sound when it is no
// larger than the shape, it and what the two have in common make up the
// shape, it holds no point well inside a polygon taken off, and, when the
// steps are checked for validity, it is valid. What the two have in common is
// clipped here when the polygons taken off are convex, as walls are, and
// found by the same overlay otherwise. The overlays are tried in turn: in
// double with the library's snapping to its grid, in double without it, and
// in float; the first sound result is kept. Should none be valid, the first
// that passes the other checks is kept; should none pass them, the polygons
// stay on and the step is logged.
class CheckedDifference
{
public:
    CheckedDifference(MultiPolygonInDouble shape, bool checksValidity)
        : m_remaining(std::move(shape)), m_area(bg::area(m_remaining)), m_checksValidity(checksValidity)
    {
    }

    const MultiPolygonInDouble& remaining() const { return m_remaining; }

    void takeOff(const MultiPolygonInDouble& polygons)
    {
        // Float coordinates metres from the origin carry rounding of a few
        // square micrometres per metre of outline; the faults are whole
        // pieces, square centimetres and more.
        const double tolerance = 1e-6 * m_area + 1e-5;
        std::vector<Vector2<double>> inside;
        for (const PolygonInDouble& polygon : polygons)
        {
            Vector2<double> point;
            if (interiorPoint(polygon, kPointClearance, point))
                inside.push_back(point);
        }
        const double clipped = clippedCommonArea(polygons);

        MultiPolygonInDouble candidate;
        MultiPolygonInDouble fallback;
        double fallbackArea = 0.0;
        bool hasFallback = false;
        for (Overlay overlay : {Overlay::eRescaled, Overlay::eUnrescaled, Overlay::eFloat})
        {
            double common = clipped;
            try
            {
                compute(overlay, polygons, candidate, std::isnan(clipped) ? &common : nullptr);
            }
            catch (const std::exception&)
            {
                continue;
            }
            const double area = bg::area(candidate);
            if (area > m_area + tolerance || std::fabs(area + common - m_area) > tolerance)
                continue;
            if (std::any_of(inside.begin(), inside.end(),
                            [&candidate](const Vector2<double>& point) { return holdsPoint(candidate, point); }))
                continue;
            if (!m_checksValidity || bg::is_valid(candidate))
            {
                keep(candidate, area);
                return;
            }
            if (!hasFallback)
            {
                fallback.swap(candidate);
                fallbackArea = area;
                hasFallback = true;
            }
        }
        if (hasFallback)
        {
            keep(fallback, fallbackArea);
            return;
        }
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Polygon difference: no overlay takes off %zu polygon(s) soundly; they are left on",
                       polygons.size());
    }

private:
    // How far from every edge of a polygon taken off the point checked
    // inside it lies: well beyond the rounding of the overlays.
    static constexpr double kPointClearance = 1e-4;

    // The area the shape and the polygons have in common, when every polygon
    // is convex and without holes; not a number otherwise. The polygons of a
    // step lie apart, so their parts add up.
    double clippedCommonArea(const MultiPolygonInDouble& polygons) const
    {
        std::vector<Vector2<double>> scratch;
        std::vector<Vector2<double>> clipped;
        double total = 0.0;
        for (const PolygonInDouble& polygon : polygons)
        {
            if (!polygon.inners.empty() || !isConvex(polygon.outer))
                return std::numeric_limits<double>::quiet_NaN();
            for (const PolygonInDouble& part : m_remaining)
            {
                total += clippedArea(part.outer, polygon.outer, scratch, clipped);
                for (const Ring2<double>& hole : part.inners)
                    total += clippedArea(hole, polygon.outer, scratch, clipped);
            }
        }
        return total;
    }

    // The step by one overlay; with common given, also the area the shape and
    // the polygons have in common by the same overlay.
    void compute(Overlay overlay, const MultiPolygonInDouble& polygons, MultiPolygonInDouble& difference,
                 double* common) const
    {
        difference.clear();
        MultiPolygonInDouble shared;
        switch (overlay)
        {
        case Overlay::eRescaled:
            // One polygon goes in as a polygon: the library's overlay of a
            // multipolygon costs more.
            if (polygons.size() == 1)
            {
                bg::difference(m_remaining, polygons[0], difference);
                if (common)
                    bg::intersection(m_remaining, polygons[0], shared);
            }
            else
            {
                bg::difference(m_remaining, polygons, difference);
                if (common)
                    bg::intersection(m_remaining, polygons, shared);
            }
            break;
        case Overlay::eUnrescaled:
            differenceWithoutRescaling(m_remaining, polygons, difference);
            if (common)
                intersectionWithoutRescaling(m_remaining, polygons, shared);
            break;
        case Overlay::eFloat:
        {
            PolygonList shapeRings;
            PolygonList takenRings;
            appendRoundedToFloat(m_remaining, shapeRings);
            appendRoundedToFloat(polygons, takenRings);
            const MultiPolygon2 shape(shapeRings.begin(), shapeRings.end());
            const MultiPolygon2 taken(takenRings.begin(), takenRings.end());
            MultiPolygon2 narrow;
            bg::difference(shape, taken, narrow);
            difference = inDouble(narrow);
            if (common)
            {
                narrow.clear();
                bg::intersection(shape, taken, narrow);
                shared = inDouble(narrow);
            }
            break;
        }
        }
        if (common)
            *common = bg::area(shared);
    }

    void keep(MultiPolygonInDouble& result, double area)
    {
        m_remaining.swap(result);
        m_area = area;
    }

    MultiPolygonInDouble m_remaining;
    double m_area;
    bool m_checksValidity;
};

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
    if (isEmpty(a))
        return;
    // Polygons that meet others are taken off one at a time. Uniting them
    // first and subtracting the union once went wrong on walls at an angle:
    // two walls compute their shared corner each on its own, a few float
    // steps apart, and the union of such outlines came back crossing itself
    // or with a spike the library still calls valid; the one difference then
    // kept nothing, or everything, depending on the order of the list. The
    // polygons alone in their clusters lie apart, so together they are a
    // valid multipolygon as they stand, and go in one step.
    appendOverlay("difference", out, [&](PolygonList& result) {
        MultiPolygonInDouble remaining;
        remaining.reserve(a.size());
        for (const Polygon2& polygon : a)
            remaining.push_back(inDouble(polygon));
        PolygonList kept;
        kept.reserve(removed.size());
        for (const Polygon2& polygon : removed)
            if (!polygon.outer.empty() && !isThinnerThanFloat(polygon.outer))
                kept.push_back(polygon);
        const std::vector<std::vector<size_t>> clusters = clustersOf(kept);
        MultiPolygonInDouble apart;
        for (const std::vector<size_t>& cluster : clusters)
            if (cluster.size() == 1)
                apart.push_back(inDouble(kept[cluster[0]]));
        // Checking every step for validity costs as much as the steps: the
        // steps are first taken without it, and only an invalid end result
        // has them taken again, each held to be valid.
        const auto takeAll = [&](bool checksValidity) {
            CheckedDifference difference(remaining, checksValidity);
            if (!apart.empty())
                difference.takeOff(apart);
            for (const std::vector<size_t>& cluster : clusters)
            {
                if (cluster.size() == 1)
                    continue;
                for (size_t index : cluster)
                {
                    if (difference.remaining().empty())
                        break;
                    difference.takeOff(MultiPolygonInDouble{inDouble(kept[index])});
                }
            }
            return difference.remaining();
        };
        MultiPolygonInDouble rest = takeAll(false);
        if (!bg::is_valid(rest))
            rest = takeAll(true);
        appendRoundedToFloat(rest, result);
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
