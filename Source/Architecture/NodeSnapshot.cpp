/*
 * Copies a node and the wall data on both sides of its two anchors into values held apart from the
 * live node.
 */
#include "Architecture/NodeSnapshot.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"

namespace arch
{
NodeAnchorSideSnapshot::NodeAnchorSideSnapshot(const NodeAnchorSide& side)
    : thickness(side.thickness()), height(side.height()), visible(side.isVisible()),
      forTerrain(side.isForTerrain()), material(side.material())
{
}

NodeAnchorSnapshot::NodeAnchorSnapshot(const NodeAnchor& anchor)
    : left(*anchor.side(eNodeAnchorSideLeft)), right(*anchor.side(eNodeAnchorSideRight))
{
}

// All four anchor sides must exist, as their pointers are dereferenced unchecked; only the control
// point may be absent, which is stored as Id::INVALID.
NodeSnapshot::NodeSnapshot(const Node& node)
    : ElementSnapshot(node), position(node.position()),
      nextLeft(*node.anchorSide(eNodeAnchorNext, eNodeAnchorSideLeft)),
      nextRight(*node.anchorSide(eNodeAnchorNext, eNodeAnchorSideRight)),
      prevLeft(*node.anchorSide(eNodeAnchorPrev, eNodeAnchorSideLeft)),
      prevRight(*node.anchorSide(eNodeAnchorPrev, eNodeAnchorSideRight)), flags(node.flags()),
      controlPointId(node.controlPoint() ? node.controlPoint()->getId() : Id::INVALID)
{
    type = eElementTypeNode;
}

// Returns a reference into this snapshot, so it must not outlive it.
const NodeAnchorSideSnapshot& NodeSnapshot::side(ENodeAnchor anchor, ENodeAnchorSide side) const
{
    if (anchor == eNodeAnchorNext)
        return side == eNodeAnchorSideLeft ? nextLeft : nextRight;
    // Any anchor but next lands here, and any side but left gives the right record.
    return side == eNodeAnchorSideLeft ? prevLeft : prevRight;
}
} // namespace arch
