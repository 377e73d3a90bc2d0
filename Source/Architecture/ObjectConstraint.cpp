/*
 * Builds a constraint from its shallow form by resolving stored ids to elements of a storey, and
 * compares two constraints with a small tolerance on measured values.
 */
#include "Architecture/ObjectConstraint.h"

#include "Architecture/ShallowObjectConstraint.h"
#include "Architecture/Storey.h"

#include <cmath>

namespace arch
{
namespace
{
bool within(float a, float b)
{
    return std::fabs(a - b) <= 0.001f;
}
} // namespace

// Plain values are copied even without a storey, but the element pointers are then not looked up.
// The scratch value is not taken from the shallow form and starts at 0.
ObjectConstraint::ObjectConstraint(const ShallowObjectConstraint& shallow, const Storey* storey)
    : positionFromCenter(shallow.positionFromCenter), nodeAnchorSide(shallow.nodeAnchorSide),
      thisSide(shallow.thisSide), objectSide(shallow.objectSide), auxValue(shallow.auxValue),
      secondaryNodeAnchorSide(shallow.secondaryNodeAnchorSide), secondaryThisSide(shallow.secondaryThisSide),
      secondaryObjectSide(shallow.secondaryObjectSide), altitude(shallow.altitude),
      isOverTopSlab(shallow.isOverTopSlab), scratchValue(0.0f), valid(shallow.valid)
{
    if (!storey)
        return;
    // The look-ups answer null for the invalid id as for any unknown one.
    nodeList = storey->nodeList(shallow.nodeListId);
    prevNode = storey->node(shallow.prevNodeId);
    object = storey->object(shallow.objectId);
    secondaryNodeList = storey->nodeList(shallow.secondaryNodeListId);
    secondaryPrevNode = storey->node(shallow.secondaryPrevNodeId);
    secondaryObject = storey->object(shallow.secondaryObjectId);
}

// Elements are compared by address, so equal ids resolved in different storeys do not match. Only
// position and altitude are tolerant; the auxiliary and scratch values must match exactly. The
// tolerance does not chain: altitudes 0 and 0.0008 match, as do 0.0008 and 0.0016, but 0 and
// 0.0016 do not.
bool ObjectConstraint::operator==(const ObjectConstraint& o) const
{
    return nodeList == o.nodeList && prevNode == o.prevNode && object == o.object &&
           secondaryNodeList == o.secondaryNodeList && secondaryPrevNode == o.secondaryPrevNode &&
           secondaryObject == o.secondaryObject && nodeAnchorSide == o.nodeAnchorSide &&
           secondaryNodeAnchorSide == o.secondaryNodeAnchorSide && thisSide == o.thisSide &&
           objectSide == o.objectSide && secondaryThisSide == o.secondaryThisSide &&
           secondaryObjectSide == o.secondaryObjectSide && within(positionFromCenter.x, o.positionFromCenter.x) &&
           within(positionFromCenter.y, o.positionFromCenter.y) && auxValue == o.auxValue &&
           within(altitude, o.altitude) && isOverTopSlab == o.isOverTopSlab && scratchValue == o.scratchValue &&
           valid == o.valid;
}
} // namespace arch
