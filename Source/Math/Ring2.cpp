#include "Math/Ring2.h"

#include "Math/AABB2.h"
#include "Math/ConvexRing.h"
#include "Math/GeometryQueries.h"

#include "Math/BoostGeometryRegistration.h"
#include "Math/Constants.h"
#include "Math/Polygon.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bg = boost::geometry;

namespace math
{
namespace
{
template <typename T>
LineString2<T> toLineString(const Segment2<T>& segment)
{
    LineString2<T> line;
    line.push_back(segment.start);
    line.push_back(segment.end);
    return line;
}
} // namespace

template <typename T>
bool Ring2<T>::containsPoint(const Vector2<T>& p) const
{
    const size_t n = this->size();
    if (n < 2)
        return false;
    const Ring2& r = *this;
    bool inside = false;
    // Edge (j, i) with j the previous point: the closing edge comes first.
    for (size_t i = 0, j = n - 1; i < n; j = i++)
    {
        if ((r[i].y > p.y) != (r[j].y > p.y) &&
            p.x < r[i].x + (r[j].x - r[i].x) * (p.y - r[i].y) / (r[j].y - r[i].y))
            inside = !inside;
    }
    return inside;
}

namespace
{
// Whether the segment from a to b has a point in the box, borders included:
// the segment's parameter interval is narrowed by each of the four slabs.
template <typename T>
bool segmentMeetsBox(const Vector2<T>& a, const Vector2<T>& b, const AABB2& box)
{
    const T dx = b.x - a.x;
    const T dy = b.y - a.y;
    const T ps[4] = {-dx, dx, -dy, dy};
    const T qs[4] = {a.x - box.minimum.x, box.maximum.x - a.x, a.y - box.minimum.y, box.maximum.y - a.y};
    T enter = T(0);
    T leave = T(1);
    for (int i = 0; i < 4; ++i)
    {
        if (ps[i] == T(0))
        {
            // Parallel to this slab: outside it means no common point.
            if (qs[i] < T(0))
                return false;
            continue;
        }
        const T r = qs[i] / ps[i];
        if (ps[i] < T(0))
            enter = std::max(enter, r);
        else
            leave = std::min(leave, r);
        if (enter > leave)
            return false;
    }
    return true;
}
} // namespace

template <typename T>
bool Ring2<T>::intersectsBox(const AABB2& box) const
{
    const size_t n = this->size();
    if (n == 0 || box.isEmpty())
        return false;
    const Ring2& r = *this;
    for (size_t i = 0, j = n - 1; i < n; j = i++)
    {
        if (segmentMeetsBox(r[j], r[i], box))
            return true;
    }
    return containsPoint(Vector2<T>(box.minimum.x, box.minimum.y));
}

template <typename T>
void Ring2<T>::removeDuplicatePoints(T tol)
{
    removeDuplicatePointsOf(*this, tol);
}

template <typename T>
void Ring2<T>::offset(T d)
{
    removeDuplicatePoints(std::abs(d) + T(0.001));
    const size_t n = this->size();
    if (n == 0)
        return;
    const Ring2& r = *this;
    const auto unit = [](const Vector2<T>& e) {
        const T len = e.length();
        return len > T(LENGTH_THRESHOLD) ? e / len : Vector2<T>(T(0), T(0));
    };
    Ring2 moved;
    moved.reserve(n);
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2<T>& p = r[(i + n - 1) % n];
        const Vector2<T>& c = r[i];
        const Vector2<T>& next = r[(i + 1) % n];
        const Vector2<T> e1 = unit(c - p);
        const Vector2<T> e2 = unit(next - c);
        // Left normals: inwards on a counter-clockwise ring. Their sum is not
        // rescaled, so a right-angle corner moves by its exact mitre.
        const Vector2<T> normals(-e1.y - e2.y, e1.x + e2.x);
        moved.push_back(c + normals * d);
    }
    this->swap(moved);
}

template <typename T>
bool Ring2<T>::intersectionPoints(const Ring2& other, std::vector<Vector2<T>>* out, T eps) const
{
    if (!out)
        return !this->empty() && !other.empty() &&
               detail::guardedQuery("intersects", true, [&] { return bg::intersects(*this, other); });

    const Ring2& a = *this;
    const size_t n = a.size();
    const size_t m = other.size();
    // Edges run from the previous point, the closing edge first.
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2<T>& start = a[(i + n - 1) % n];
        const Vector2<T> r = a[i] - start;
        for (size_t j = 0; j < m; ++j)
        {
            const Vector2<T>& otherStart = other[(j + m - 1) % m];
            const Vector2<T> s = other[j] - otherStart;
            const T den = r.cross(s);
            if (std::abs(den) <= eps)
                continue;
            const Vector2<T> w = otherStart - start;
            const T t = w.cross(s) / den;
            const T u = w.cross(r) / den;
            if (eps < t && t < T(1) - eps && eps < u && u < T(1) - eps)
                out->push_back(start + r * t);
        }
    }
    return !out->empty();
}

namespace
{
// Whether the segment from b0 to b1 lies within reach of the line through
// start along d (of length ld) and overlaps the segment from start along d
// by more than reach.
template <typename T>
bool liesAlong(const Vector2<T>& start, const Vector2<T>& d, T ld, const Vector2<T>& b0, const Vector2<T>& b1,
               T reach)
{
    const Vector2<T> w0 = b0 - start;
    const Vector2<T> w1 = b1 - start;
    if (std::abs(d.cross(w0)) > reach * ld || std::abs(d.cross(w1)) > reach * ld)
        return false;
    const T s0 = d.dot(w0) / ld;
    const T s1 = d.dot(w1) / ld;
    return std::min(ld, std::max(s0, s1)) - std::max(T(0), std::min(s0, s1)) > reach;
}
} // namespace

template <typename T>
bool Ring2<T>::isSelfIntersecting(T tol) const
{
    const Ring2& r = *this;
    const size_t n = r.size();
    if (n == 0)
        return true;
    // A corner computed metres from the origin is off its true place by up to
    // a float step of its coordinates, whatever the length of its edges.
    // Moving an edge's ends by that much changes the cross product of two
    // edges by about twice the step times the other edge's length: edges of
    // corners in one line, short ones far out, give a cross product far above
    // one of their lengths' product alone, and a crossing test on that noise
    // finds a crossing where they merely meet.
    T extent = T(0);
    for (const Vector2<T>& p : r)
        extent = std::max(extent, std::max(std::abs(p.x), std::abs(p.y)));
    const T epsilon = std::numeric_limits<T>::epsilon();
    const T step = extent * epsilon;
    // The bound on the cross product of two edges parallel within rounding:
    // the product's own rounding and the corners'.
    const auto parallelBound = [epsilon, step](T la, T lb) { return epsilon * la * lb + T(2) * step * (la + lb); };
    for (size_t a = 0; a < n; ++a)
    {
        const Vector2<T>& aStart = r[(a + n - 1) % n];
        const Vector2<T>& aEnd = r[a];
        const Vector2<T> da = aEnd - aStart;
        const T manhattanA = std::abs(da.x) + std::abs(da.y);
        for (size_t b = a + 1; b < n; ++b)
        {
            const Vector2<T>& bStart = r[b - 1];
            const Vector2<T>& bEnd = r[b];
            const Vector2<T> db = bEnd - bStart;
            const bool shared = aStart == bStart || aEnd == bEnd || aStart == bEnd || aEnd == bStart;
            const T cross = da.cross(db);
            // The sum of a vector's coordinates' magnitudes is never below its
            // length: a cross product above the bound with it is no parallel.
            const T manhattanB = std::abs(db.x) + std::abs(db.y);
            if (std::abs(cross) <= std::max(tol, parallelBound(manhattanA, manhattanB)))
            {
                const T la = da.length();
                const T lb = db.length();
                const bool parallel = std::abs(cross) <= parallelBound(la, lb);
                // An edge running back along another from a common point:
                // within the tolerance, or parallel within rounding and both
                // leaving the common point on the same side, each longer than
                // the rounding (an edge of a float step is rounding's own).
                const T cosine = da.normalized(T(0)).dot(-db.normalized(T(0)));
                const bool beyondRounding = std::min(la, lb) > T(4) * step;
                if (shared && beyondRounding && std::abs(cross) <= tol && std::abs(cosine - T(1)) <= tol)
                    return true;
                if (shared && beyondRounding && parallel)
                {
                    const Vector2<T> awayA = aStart == bStart || aStart == bEnd ? da : -da;
                    const Vector2<T> awayB = bStart == aStart || bStart == aEnd ? db : -db;
                    if (awayA.dot(awayB) > T(0))
                        return true;
                }
                // Edges in one line within rounding that overlap by more
                // than it lie along each other; those that merely meet or lie
                // apart do not. The tolerance is absolute: two short edges
                // can cross at a clear angle with a cross product below it.
                // Only edges that are parallel within rounding skip the
                // crossing test.
                if (parallel)
                {
                    if (!shared && beyondRounding && liesAlong(aStart, da, la, bStart, bEnd, T(4) * step))
                        return true;
                    continue;
                }
            }
            if (shared)
                continue;
            const Vector2<T> w = bStart - aStart;
            const T t = w.cross(db) / cross;
            const T u = w.cross(da) / cross;
            if (t >= T(0) && t <= T(1) && u >= T(0) && u < T(1))
                return true;
        }
    }
    return false;
}

template <typename T>
bool Ring2<T>::isDegenerated(T tol) const
{
    const Ring2& r = *this;
    const size_t n = r.size();
    if (n < 2)
        return false;
    // Edge k runs from point k - 1 to point k; edge 0 closes the ring.
    const auto edge = [&r, n](size_t k) { return Segment2<T>(r[(k + n - 1) % n], r[k]); };
    for (size_t a = 0; a < n; ++a)
    {
        const Segment2<T> sa = edge(a);
        const Vector2<T> dA = sa.end - sa.start;
        for (size_t b = a + 1; b < n; ++b)
        {
            const Segment2<T> sb = edge(b);
            const Vector2<T> dB = sb.start - sb.end;
            const float den = dA.x * dB.y - dA.y * dB.x;
            if (std::abs(den) > tol)
            {
                const Vector2<T> w = sb.start - sa.start;
                const float s = (w.x * dB.y - w.y * dB.x) / den;
                const float u = (dA.x * w.y - dA.y * w.x) / den;
                if (tol < s && s < T(1) - tol && tol < u && u < T(1) - tol)
                    return true;
            }
            if (segmentContainsPoint(sb, sa.start, tol) || segmentContainsPoint(sb, sa.end, tol) ||
                segmentContainsPoint(sa, sb.start, tol) || segmentContainsPoint(sa, sb.end, tol))
                return true;
        }
    }
    return false;
}

template <typename T>
bool Ring2<T>::containsSegmentDirect(const Segment2<T>& segment) const
{
    if (this->empty())
        return false;
    return detail::guardedQuery("containsSegment", false, [&] {
        return bg::relate(toLineString(segment), *this, bg::de9im::mask("T*F**F***"));
    });
}

template <typename T>
bool Ring2<T>::containsSegmentReversed(const Segment2<T>& segment) const
{
    if (this->size() < 3)
        return false;
    return reversed().containsSegmentDirect(segment);
}

template <typename T>
bool Ring2<T>::containsSegment(const Segment2<T>& segment) const
{
    if (this->size() < 2)
        return false;
    return containsSegmentReversed(segment) || containsSegmentDirect(segment);
}

template <typename T>
bool Ring2<T>::contains(const Ring2& other) const
{
    return !this->empty() && !other.empty() &&
           detail::guardedQuery("contains", false, [&] { return bg::within(other, *this); });
}

template <typename T>
bool Ring2<T>::isWithin(const Ring2& other) const
{
    return !this->empty() && !other.empty() &&
           detail::guardedQuery("isWithin", false, [&] { return bg::within(*this, other); });
}

template <typename T>
bool Ring2<T>::isCoveredBy(const Ring2& other) const
{
    return !this->empty() && !other.empty() &&
           detail::guardedQuery("isCoveredBy", false, [&] { return bg::covered_by(*this, other); });
}

template <typename T>
bool Ring2<T>::isDisjoint(const Ring2& other) const
{
    return !this->empty() && !other.empty() &&
           detail::guardedQuery("isDisjoint", false, [&] { return bg::disjoint(*this, other); });
}

template <typename T>
bool Ring2<T>::equals(const Ring2& other) const
{
    return !this->empty() && !other.empty() &&
           detail::guardedQuery("equals", false, [&] { return bg::equals(*this, other); });
}

template <typename T>
bool Ring2<T>::interiorsIntersect(const Ring2& other) const
{
    if (this->empty() || other.empty())
        return false;
    return detail::guardedQuery("interiorsIntersect", true,
                                [&] { return !bg::disjoint(*this, other) && !bg::touches(*this, other); });
}

template <typename T>
bool Ring2<T>::interiorsIntersectSegment(const Segment2<T>& segment) const
{
    if (this->size() < 2)
        return false;
    const LineString2<T> line = toLineString(segment);
    return detail::guardedQuery("interiorsIntersectSegment", true, [&] {
        return !bg::disjoint(line, *this) && !detail::isMereTouch(bg::relation(line, *this).str());
    });
}

template <typename T>
bool Ring2<T>::touches(const Ring2& other) const
{
    return !this->empty() && !other.empty() &&
           detail::guardedQuery("touches", false, [&] { return bg::touches(*this, other); });
}

template <typename T>
bool Ring2<T>::overlaps(const Ring2& other) const
{
    return !this->empty() && !other.empty() && detail::guardedQuery("overlaps", true, [&] {
               return bg::relate(*this, other, bg::de9im::mask("T*T***T**"));
           });
}

template <typename T>
bool Ring2<T>::hasDistinctPoints() const
{
    const Ring2& r = *this;
    const size_t n = r.size();
    if (n == 0)
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2<T>& a = r[i];
        const Vector2<T>& b = r[(i + 1) % n];
        if (nearlyEqual(a.x, b.x) && nearlyEqual(a.y, b.y))
            return false;
    }
    return true;
}

template <typename T>
bool Ring2<T>::isValid() const
{
    // A ring the library cannot compute with is no valid ring.
    return detail::guardedQuery("isValid", false, [&] { return bg::is_valid(*this); });
}

template <typename T>
Ring2<T> Ring2<T>::reversed() const
{
    Ring2 copy(*this);
    std::reverse(copy.begin(), copy.end());
    return copy;
}

template <typename T>
bool isValidRing(const std::vector<Vector2<T>>& ring)
{
    for (const Vector2<T>& p : ring)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    }
    // The distinct points, consecutive near-equal ones merged.
    std::vector<Vector2<T>> distinct;
    for (const Vector2<T>& p : ring)
    {
        if (distinct.empty() || !(nearlyEqual(p.x, distinct.back().x) && nearlyEqual(p.y, distinct.back().y)))
            distinct.push_back(p);
    }
    if (distinct.size() < 2)
        return false;
    // A spike: the path reaches a point along a line and turns straight back.
    for (size_t i = 1; i + 1 < distinct.size(); ++i)
    {
        const Vector2<T> in = distinct[i] - distinct[i - 1];
        const Vector2<T> out = distinct[i + 1] - distinct[i];
        const T cross = in.cross(out);
        const bool collinear = std::abs(cross) <= T(LENGTH_THRESHOLD) * in.length() * out.length();
        if (collinear && in.dot(out) < T(0))
            return false;
    }
    return true;
}

bool isConvexRing(const std::vector<Vector2<float>>& ring, float tolerance)
{
    const size_t n = ring.size();
    if (n < 2)
        return false;
    Vector2<float> a = ring[n - 2];
    Vector2<float> b = ring[n - 1];
    bool signRecorded = false;
    bool positive = false;
    for (const Vector2<float>& c : ring)
    {
        const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (cross < -tolerance || cross > tolerance)
        {
            if (!signRecorded)
            {
                signRecorded = true;
                positive = cross > 0.0f;
            }
            else if ((cross > 0.0f) != positive)
                return false;
        }
        a = b;
        b = c;
    }
    return true;
}

template class Ring2<float>;
template bool isValidRing<float>(const std::vector<Vector2<float>>& ring);
} // namespace math
