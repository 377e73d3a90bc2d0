#include "Architecture/OpeningWallReach.h"

#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/Object.h"
#include "Math/GeometryQueries.h"

#include <algorithm>

namespace arch
{
namespace
{
// How far past a wall's side a door or window may reach and still stand in
// that wall.
constexpr float OFF_THE_WALL_TOLERANCE = 0.002f;
} // namespace

OpeningWallReach openingWallReach(const Object& opening)
{
    OpeningWallReach reach;
    const ObjectConstraint2* primary = opening.getPrimaryConstraint2();
    const Node* start = primary && primary->element ? primary->element->asNode() : nullptr;
    const Node* end = start ? start->nextNode() : nullptr;
    if (!start || !end || end == start)
        return reach;
    reach.start = start;
    reach.end = end;
    const math::Vector2<float> a = start->position();
    const math::Vector2<float> b = end->position();
    const math::Ring2<float> footprint = opening.planFootprint();
    for (size_t i = 0; i < footprint.size(); ++i)
        reach.distance = std::min(reach.distance,
                                  math::segmentDistance2(a, b, footprint[i], footprint[(i + 1) % footprint.size()]));
    // The thicker side: an opening centred in its wall reaches either face.
    const NodeAnchor& anchor = *start->anchor(eNodeAnchorNext);
    reach.limit = std::max(anchor.side(eNodeAnchorSideLeft)->thickness(),
                           anchor.side(eNodeAnchorSideRight)->thickness()) +
                  OFF_THE_WALL_TOLERANCE;
    return reach;
}
} // namespace arch
