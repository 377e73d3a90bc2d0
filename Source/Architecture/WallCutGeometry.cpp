// The cut geometry of a wall chunk: its six outline edges, with the long
// sides of the topmost slab of a stack cut where the bottom slabs of touching
// walls cover them, so that two slabs meeting at a level show one face.

#include "Architecture/Wall.h"

#include "Architecture/Node.h"
#include "Architecture/Storey.h"
#include "Math/AABB2.h"
#include "Math/PolygonBooleans.h"
#include "Utilities/Profiler.h"

#include <algorithm>
#include <cmath>

namespace arch
{
namespace
{
using Lines = math::MultiLineString2<float>;

// Per coordinate, bounds included: edges of neighbouring outlines that the
// mitring places on ours differ by rounding only.
constexpr float kEdgeTolerance = 0.01f;

bool near(const math::Vector2<float>& a, const math::Vector2<float>& b)
{
    return std::fabs(a.x - b.x) <= kEdgeTolerance && std::fabs(a.y - b.y) <= kEdgeTolerance;
}

// Whether the first segment of the entry's first line matches an edge of the
// ring, in either direction.
bool coincidesWithEdgeOf(const Lines& entry, const math::Ring2<float>& ring)
{
    const math::LineString2<float>& line = entry.front();
    if (line.size() < 2)
        return false;
    const math::Vector2<float>& a = line[0];
    const math::Vector2<float>& b = line[1];
    const size_t count = ring.size();
    for (size_t k = 0; k < count; ++k)
    {
        const math::Vector2<float>& p = ring[k];
        const math::Vector2<float>& q = ring[(k + 1) % count];
        if ((near(p, a) && near(q, b)) || (near(p, b) && near(q, a)))
            return true;
    }
    return false;
}
} // namespace

std::vector<Lines> Wall::cutGeometryBinding()
{
    utilities::ProfileScope profile("Wall::cutGeometryBinding");
    const math::Ring2<float>& outline = getGeometry().outer;
    std::vector<Lines> entries(6);
    // The outline always has six points once it exists; without one there
    // are no edges to give.
    if (outline.size() != 6)
        return entries;
    for (size_t i = 0; i < 6; ++i)
        entries[i].push_back(math::LineString2<float>{outline[i], outline[(i + 1) % 6]});
    if (!isTopSlabChunk())
        return entries;

    Storey* owner = storey();
    if (!owner)
        return entries;
    const float bottom = getAltitude();
    const float top = bottom + getHeight();
    Lines& right = entries[eWallSideRight];
    Lines& left = entries[eWallSideLeft];

    // Reused from call to call: the binding runs for every topmost slab.
    thread_local std::vector<Node*> nodes;
    nodes.clear();
    owner->queryNodes(math::AABB2::fromPoints(outline), nodes);
    std::vector<Wall*> found;
    for (const Node* node : nodes)
    {
        Wall* slab = node->lowestSlabWallToNextNode();
        if (!slab || slab == this || !slab->isVisible())
            continue;
        const float slabBottom = slab->getAltitude();
        // Slabs that only meet this one at a level do not cover it.
        if (std::min(top, slabBottom + slab->getHeight()) - std::max(bottom, slabBottom) <= 0.0f)
            continue;
        if (std::find(found.begin(), found.end(), slab) != found.end())
            continue;
        found.push_back(slab);
        const math::Ring2<float>& ring = slab->getGeometry().outer;
        for (Lines* entry : {&right, &left})
            if (!entry->empty() && coincidesWithEdgeOf(*entry, ring))
                entry->clear();
        if (right.empty() && left.empty())
            return entries;
    }

    // Cheap checks first: the union and the line difference run only for
    // what is left.
    math::PolygonList slabs;
    for (const Wall* slab : found)
    {
        const math::Polygon2& polygon = slab->getGeometry();
        if (polygon.outer.isSelfIntersecting(0.001f) || math::signedArea(polygon.outer) <= 1e-6f ||
            !math::intersects(polygon.outer, outline))
            continue;
        slabs.emplace_back();
        slabs.back().outer = polygon.outer;
    }
    math::PolygonList united;
    math::computeUnionOfAll(slabs, united);
    const math::MultiPolygon2 covered(united.begin(), united.end());
    if (covered.empty())
        return entries;
    for (Lines* entry : {&right, &left})
    {
        if (entry->empty())
            continue;
        Lines outside;
        math::subtractAreaFromLines(*entry, covered, outside);
        *entry = std::move(outside);
    }
    return entries;
}
} // namespace arch
