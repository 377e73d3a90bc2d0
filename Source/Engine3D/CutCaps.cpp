#include "Engine3D/CutCaps.h"

#include "Engine3D/PolygonTessellation.h"
#include "Math/PolylineChaining.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine3D
{
namespace
{
using Points = std::vector<math::Vector3<float>>;

// Whether a point lies on a plane, or two points coincide.
constexpr float kCapTolerance = 0.001f;
// Smallest squared length of a usable ring normal.
constexpr float kRingNormalSquaredLength = 1.0000001e-6f;

bool onPlane(const math::Plane& plane, const math::Vector3<float>& p)
{
    return std::abs(plane.distance(p)) <= kCapTolerance;
}

bool samePoint(const math::Vector3<float>& a, const math::Vector3<float>& b)
{
    return std::abs(a.x - b.x) <= kCapTolerance && std::abs(a.y - b.y) <= kCapTolerance &&
           std::abs(a.z - b.z) <= kCapTolerance;
}

math::Vector3<float> ringNormal(const Points& ring)
{
    const size_t n = ring.size();
    if (n < 3)
        return math::Vector3<float>::ZERO;
    for (size_t k = 0; k < n; ++k)
    {
        const math::Vector3<float>& previous = ring[k == 0 ? n - 1 : k - 1];
        const math::Vector3<float> c = (previous - ring[0]).cross(ring[k] - ring[0]);
        if (c.squaredLength() > kRingNormalSquaredLength)
            return c.normalized(0.0f);
    }
    return math::Vector3<float>::ZERO;
}

// Caps on clip-volume planes face -n (out of the remaining solid), caps on
// keep-volume planes the other way; then the outlines are triangulated,
// planes in list order.
void orientAndTessellate(const std::vector<math::Plane>& planes, const std::vector<bool>& keepBits,
                         std::vector<std::vector<Points>>& capsByPlane, Points& triangles)
{
    for (size_t i = 0; i < capsByPlane.size(); ++i)
        for (Points& ring : capsByPlane[i])
        {
            const math::Vector3<float> normal = ringNormal(ring);
            const math::Vector3<float> against = -planes[i].normal;
            const bool facesAgainst = std::abs(normal.x - against.x) <= kCapTolerance &&
                                      std::abs(normal.y - against.y) <= kCapTolerance &&
                                      std::abs(normal.z - against.z) <= kCapTolerance;
            if (keepBits[i] == facesAgainst)
                std::reverse(ring.begin(), ring.end());
            tessellatePolygon(ring, triangles);
        }
}

std::vector<std::vector<Points>> chainPlanes(const std::vector<std::vector<math::Segment3<float>>>& segments)
{
    std::vector<std::vector<Points>> chains(segments.size());
    for (size_t i = 0; i < segments.size(); ++i)
        math::chainSegments(segments[i], chains[i]);
    return chains;
}

// The joining rules of buildCutCaps: c goes after or before w when the two
// ends that meet both lie on another plane.
bool joinThroughPlane(Points& w, Points& c, const std::vector<math::Plane>& planes, size_t own)
{
    enum Rule
    {
        eAppend,
        ePrepend,
        eAppendReversed,
        ePrependReversed
    };
    for (const Rule rule : {eAppend, ePrepend, eAppendReversed, ePrependReversed})
        for (size_t q = 0; q < planes.size(); ++q)
        {
            if (q == own)
                continue;
            const math::Plane& plane = planes[q];
            const math::Vector3<float>& wEnd = rule == eAppend || rule == eAppendReversed ? w.back() : w.front();
            const math::Vector3<float>& cEnd = rule == eAppend || rule == ePrependReversed ? c.front() : c.back();
            if (!onPlane(plane, wEnd) || !onPlane(plane, cEnd))
                continue;
            if (rule == eAppendReversed || rule == ePrependReversed)
                std::reverse(c.begin(), c.end());
            if (rule == eAppend || rule == eAppendReversed)
                w.insert(w.end(), c.begin(), c.end());
            else
                w.insert(w.begin(), c.begin(), c.end());
            return true;
        }
    return false;
}

// Chains of all planes in one list (planes ascending), for the walk of
// buildJoinedCutCaps.
struct Chain
{
    size_t plane;
    Points points;
    bool alive = true;
};

struct ChainEnd
{
    size_t chain;
    bool last;
    bool operator==(const ChainEnd& o) const { return chain == o.chain && last == o.last; }
};

class ChainJoiner
{
public:
    ChainJoiner(std::vector<Chain>& chains, size_t pointCount) : mChains(chains), mPointCount(pointCount) {}

    // The first other chain end, in enumeration order, at the same point.
    bool partner(const ChainEnd& end, ChainEnd& found) const
    {
        const math::Vector3<float>& p = point(end);
        for (size_t c = 0; c < mChains.size(); ++c)
        {
            if (!mChains[c].alive)
                continue;
            for (const bool last : {false, true})
            {
                const ChainEnd candidate{c, last};
                if (candidate == end || !samePoint(point(candidate), p))
                    continue;
                found = candidate;
                return true;
            }
        }
        return false;
    }

    // Follows the links from a's last point through chains on other planes
    // until one leads back to a's plane: false when the walk cannot close.
    bool walk(size_t a, ChainEnd& bEnd, ChainEnd& xEnd, ChainEnd& yEnd) const
    {
        const ChainEnd start{a, true};
        if (!partner(start, bEnd))
            return false;
        const size_t planeA = mChains[a].plane;
        const size_t planeB = mChains[bEnd.chain].plane;
        ChainEnd from{bEnd.chain, !bEnd.last};
        for (size_t steps = 1;; ++steps)
        {
            ChainEnd to;
            if (!partner(from, to) || (from == start && to == bEnd) ||
                mChains[to.chain].plane == mChains[from.chain].plane || steps > mPointCount)
                return false;
            if (mChains[from.chain].plane == planeB && mChains[to.chain].plane == planeA)
            {
                xEnd = from;
                yEnd = to;
                return true;
            }
            from = ChainEnd{to.chain, !to.last};
        }
    }

private:
    const math::Vector3<float>& point(const ChainEnd& end) const
    {
        const Points& points = mChains[end.chain].points;
        return end.last ? points.back() : points.front();
    }

    std::vector<Chain>& mChains;
    size_t mPointCount;
};

// Appends `tail` after `head`, each turned so that the linked ends meet.
void joinChains(Points& head, bool headLinkedAtLast, Points& tail, bool tailLinkedAtFirst)
{
    if (!headLinkedAtLast)
        std::reverse(head.begin(), head.end());
    if (!tailLinkedAtFirst)
        std::reverse(tail.begin(), tail.end());
    head.insert(head.end(), tail.begin(), tail.end());
}
} // namespace

void collectVolumePlanes(const std::vector<math::ConvexVolume>& clipVolumes,
                         const std::vector<math::ConvexVolume>& keepVolumes, const DynamicStorage::CutRecord& cuts,
                         std::vector<math::Plane>& planes, std::vector<bool>& keepBits,
                         std::vector<std::vector<math::Segment3<float>>>& segments)
{
    for (size_t g = 0; g < cuts.size(); ++g)
    {
        const bool keep = g < keepVolumes.size();
        const size_t clipIndex = g - keepVolumes.size();
        if (!keep && clipIndex >= clipVolumes.size())
            break;
        const math::ConvexVolume& volume = keep ? keepVolumes[g] : clipVolumes[clipIndex];
        for (size_t p = 0; p < cuts[g].size() && p < volume.size(); ++p)
        {
            if (cuts[g][p].empty())
                continue;
            const math::Plane& plane = volume[p];
            size_t entry = 0;
            while (entry < planes.size() &&
                   !(planes[entry].normal == plane.normal && planes[entry].d == plane.d && keepBits[entry] == keep))
                ++entry;
            if (entry == planes.size())
            {
                planes.push_back(plane);
                keepBits.push_back(keep);
                segments.emplace_back();
            }
            segments[entry].insert(segments[entry].end(), cuts[g][p].begin(), cuts[g][p].end());
        }
    }
}

void buildCutCaps(const std::vector<math::Plane>& planes, const std::vector<bool>& keepBits,
                  const std::vector<std::vector<math::Segment3<float>>>& segments,
                  std::vector<math::Vector3<float>>& triangles)
{
    std::vector<std::vector<Points>> chains = chainPlanes(segments);
    std::vector<std::vector<Points>> caps(planes.size());
    for (size_t p = 0; p < chains.size() && p < planes.size(); ++p)
    {
        std::vector<Points>& own = chains[p];
        for (size_t w = 0; w < own.size(); ++w)
        {
            for (size_t c = w + 1; c < own.size();)
            {
                if (joinThroughPlane(own[w], own[c], planes, p))
                    own.erase(own.begin() + std::ptrdiff_t(c));
                else
                    ++c;
            }
            caps[p].push_back(own[w]);
        }
    }
    orientAndTessellate(planes, keepBits, caps, triangles);
}

void buildJoinedCutCaps(const std::vector<math::Plane>& planes, const std::vector<bool>& keepBits,
                        const std::vector<std::vector<math::Segment3<float>>>& segments,
                        std::vector<math::Vector3<float>>& triangles)
{
    std::vector<Chain> chains;
    size_t pointCount = 0;
    {
        std::vector<std::vector<Points>> byPlane = chainPlanes(segments);
        for (size_t p = 0; p < byPlane.size() && p < planes.size(); ++p)
            for (Points& points : byPlane[p])
            {
                pointCount += points.size();
                chains.push_back(Chain{p, std::move(points)});
            }
    }
    std::vector<std::vector<Points>> caps(planes.size());
    const ChainJoiner joiner(chains, pointCount);
    for (size_t a = 0; a < chains.size(); ++a)
    {
        Chain& first = chains[a];
        while (first.alive)
        {
            ChainEnd bEnd, xEnd, yEnd;
            const ChainEnd start{a, true};
            ChainEnd next;
            if (!joiner.partner(start, next) || (next.chain != a && chains[next.chain].plane == first.plane))
            {
                // Cannot be followed: left out, the other chains still capped.
                first.alive = false;
                break;
            }
            if (next.chain == a)
            {
                first.points.pop_back();
                caps[first.plane].push_back(std::move(first.points));
                first.alive = false;
                break;
            }
            if (!joiner.walk(a, bEnd, xEnd, yEnd))
            {
                first.alive = false;
                break;
            }
            Chain& b = chains[bEnd.chain];
            Chain& x = chains[xEnd.chain];
            Chain& y = chains[yEnd.chain];
            if (&y == &first)
            {
                caps[first.plane].push_back(first.points);
                first.alive = false;
            }
            else
            {
                joinChains(first.points, true, y.points, !yEnd.last);
                y.alive = false;
            }
            if (&x == &b)
                caps[b.plane].push_back(b.points);
            else
                joinChains(x.points, xEnd.last, b.points, !bEnd.last);
            b.alive = false;
        }
    }
    orientAndTessellate(planes, keepBits, caps, triangles);
}

namespace
{
// Appends the points (sorted by x) lying inside the edge a-b: within
// tolerance of it and farther than tolerance from both ends, in order from
// a to b.
void appendPointsInsideEdge(const Points& sorted, const math::Vector3<float>& a, const math::Vector3<float>& b,
                            float tolerance, Points& polygon)
{
    const math::Vector3<float> d = b - a;
    const float lengthSquared = d.dot(d);
    const float toleranceSquared = tolerance * tolerance;
    if (lengthSquared <= 4 * toleranceSquared)
        return;
    std::vector<std::pair<float, math::Vector3<float>>> inside;
    auto it = std::lower_bound(sorted.begin(), sorted.end(), std::min(a.x, b.x) - tolerance,
                               [](const math::Vector3<float>& p, float x) { return p.x < x; });
    for (; it != sorted.end() && it->x <= std::max(a.x, b.x) + tolerance; ++it)
    {
        const math::Vector3<float> ap = *it - a;
        const math::Vector3<float> bp = *it - b;
        if (ap.dot(ap) <= toleranceSquared || bp.dot(bp) <= toleranceSquared)
            continue;
        const float t = ap.dot(d) / lengthSquared;
        const math::Vector3<float> offset = ap - d * t;
        if (t > 0 && t < 1 && offset.dot(offset) <= toleranceSquared)
            inside.emplace_back(t, *it);
    }
    std::sort(inside.begin(), inside.end(),
              [](const auto& p, const auto& q) { return p.first < q.first; });
    for (const auto& point : inside)
        polygon.push_back(point.second);
}

// Makes points within tolerance of each other one (the first met in x
// order); returns the distinct points, sorted by x.
Points weldPoints(Points& triangles, size_t count, float tolerance)
{
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t i, size_t j) { return triangles[i].x < triangles[j].x; });
    Points distinct;
    for (const size_t i : order)
    {
        math::Vector3<float>& p = triangles[i];
        auto it = std::lower_bound(distinct.begin(), distinct.end(), p.x - tolerance,
                                   [](const math::Vector3<float>& q, float x) { return q.x < x; });
        for (; it != distinct.end(); ++it)
            if ((*it - p).dot(*it - p) <= tolerance * tolerance)
                break;
        if (it == distinct.end())
            distinct.push_back(p);
        else
            p = *it;
    }
    return distinct;
}
} // namespace

void splitTJunctions(std::vector<math::Vector3<float>>& triangles, float tolerance)
{
    const size_t count = triangles.size() / 3 * 3;
    const Points distinct = weldPoints(triangles, count, tolerance);
    const float toleranceSquared = tolerance * tolerance;
    Points result;
    result.reserve(count);
    Points polygon;
    for (size_t t = 0; t < count; t += 3)
    {
        const math::Vector3<float>* q = &triangles[t];
        // No area: the corner farthest from the longest edge is within
        // tolerance of its line. Such a triangle's edges run both ways along
        // one line, so once the others are split at its corners it adds
        // nothing.
        const math::Vector3<float> e0 = q[1] - q[0], e1 = q[2] - q[1], e2 = q[0] - q[2];
        const float longest = std::max({e0.dot(e0), e1.dot(e1), e2.dot(e2)});
        const math::Vector3<float> normal = e0.cross(-e2);
        if (longest <= toleranceSquared || normal.dot(normal) <= toleranceSquared * longest)
            continue;
        polygon.clear();
        for (int e = 0; e < 3; ++e)
        {
            polygon.push_back(q[e]);
            appendPointsInsideEdge(distinct, q[e], q[(e + 1) % 3], tolerance, polygon);
        }
        // A point near both edges of a corner thinner than the tolerance
        // comes twice, around the corner: the spike between is empty and
        // goes, so the corner's edges are left to the neighbours that
        // split them at that point.
        for (size_t i = 0; polygon.size() > 3 && i < polygon.size();)
        {
            const size_t n = polygon.size();
            if (polygon[(i + n - 1) % n] == polygon[(i + 1) % n])
            {
                polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(i));
                polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(i % polygon.size()));
                i = 0;
            }
            else
                ++i;
        }
        if (polygon.size() < 3)
            continue;
        // The triangle with the points on its edges is a convex polygon:
        // cut off the ear of largest area until three corners are left.
        // Every edge inside is shared by two of its own triangles.
        while (polygon.size() > 3)
        {
            const size_t n = polygon.size();
            size_t best = 0;
            float bestArea = -std::numeric_limits<float>::max();
            for (size_t i = 0; i < n; ++i)
            {
                const math::Vector3<float>& previous = polygon[(i + n - 1) % n];
                const math::Vector3<float>& next = polygon[(i + 1) % n];
                const float area = (polygon[i] - previous).cross(next - polygon[i]).dot(normal);
                if (area > bestArea)
                {
                    bestArea = area;
                    best = i;
                }
            }
            result.insert(result.end(), {polygon[(best + n - 1) % n], polygon[best], polygon[(best + 1) % n]});
            polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(best));
        }
        result.insert(result.end(), polygon.begin(), polygon.end());
    }
    triangles.swap(result);
}
} // namespace engine3D
