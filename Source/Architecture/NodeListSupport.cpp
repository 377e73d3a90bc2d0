// Where a node list comes to rest on the rooms under it.

#include "Architecture/NodeList.h"

#include "Architecture/LengthTolerance.h"
#include "Architecture/Node.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Math/Constants.h"

#include <algorithm>
#include <cmath>

namespace arch
{
namespace
{
// The last parameter along an edge that still counts: the edge's end point
// belongs to the next edge.
constexpr float kEdgeEnd = 0.99999988f;
constexpr float kSegmentEnd = 1.0000001f;

// A room under the list whose slab top lies in (floor - 0.001, top + 0.001);
// its slab top, or nothing.
bool slabTopInWindow(const NodeList& self, const NodeList* other, const std::vector<NodeList*>& excluded, float floor,
                     float top, float& slabTop)
{
    if (other == &self || !other->room() || std::find(excluded.begin(), excluded.end(), other) != excluded.end())
        return false;
    slabTop = other->room()->getTopSlabTopAltitude();
    return slabTop > floor - kTolerance && slabTop < top + kTolerance;
}
} // namespace

bool NodeList::segmentReachesInto(const math::Ring2<float>& ring, const math::Vector2<float>& a,
                                  const math::Vector2<float>& b)
{
    const size_t n = ring.size();
    if (n < 2)
        return false;
    if (ring.containsPoint(a) || ring.containsPoint(b) || ring.containsPoint((a + b) * 0.5f))
        return true;
    const math::Vector2<float> r = b - a;
    for (size_t i = 0, previous = n - 1; i < n; previous = i++)
    {
        const math::Vector2<float>& p = ring[previous];
        const math::Vector2<float> e = p - ring[i];
        const float d = r.x * e.y - r.y * e.x;
        if (std::fabs(d) <= math::LENGTH_THRESHOLD)
            continue;
        const math::Vector2<float> w = p - a;
        const float t = (w.x * e.y - w.y * e.x) / d;
        const float u = (r.x * w.y - r.y * w.x) / d;
        if (t >= -math::LENGTH_THRESHOLD && t <= kSegmentEnd && u >= -math::LENGTH_THRESHOLD && u < kEdgeEnd)
            return true;
    }
    return false;
}

float NodeList::supportAltitude(float depth, const std::vector<NodeList*>& excluded) const
{
    const float top = altitude();
    const float floor = top - depth;
    float result = floor;
    std::vector<NodeList*> candidates;
    float slabTop = 0.0f;
    if (room())
    {
        // Sharing area with the polygon, a room wholly inside the one below
        // included (a mere touch along an edge does not carry).
        const math::Ring2<float>& ring = polygon();
        storey()->queryNodeLists(math::AABB2::fromPoints(ring), candidates);
        for (const NodeList* other : candidates)
            if (slabTopInWindow(*this, other, excluded, floor, top, slabTop) &&
                other->polygon().interiorsIntersect(ring))
                result = std::max(result, slabTop);
        return result;
    }
    std::vector<Node*> walked;
    nodes(walked);
    for (const Node* node : walked)
    {
        const Node* next = node->nextNode();
        if (!next)
            continue;
        const math::Vector2<float>& a = node->position();
        const math::Vector2<float>& b = next->position();
        candidates.clear();
        storey()->queryNodeLists(math::AABB2::fromPoints({a, b}), candidates);
        for (const NodeList* other : candidates)
            if (slabTopInWindow(*this, other, excluded, floor, top, slabTop) && slabTop > result &&
                segmentReachesInto(other->polygon(), a, b))
                result = slabTop;
    }
    return result;
}
} // namespace arch
