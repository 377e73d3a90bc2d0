/*
 * Turns a pointer-based constraint into a record of ids and compares two such records. The ids are
 * read once, on construction, so the record no longer needs the elements to be alive and does not
 * follow later changes.
 */
#include "Architecture/ShallowObjectConstraint.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"

#include <cmath>

namespace arch
{
namespace
{
// Takes the base type so that node lists, nodes and objects share one null check.
Id idOf(const Identifier* identifier)
{
    return identifier ? identifier->getId() : Id::INVALID;
}
} // namespace

ShallowObjectConstraint::ShallowObjectConstraint(const ObjectConstraint& deep)
    : nodeListId(idOf(deep.nodeList)), prevNodeId(idOf(deep.prevNode)), positionFromCenter(deep.positionFromCenter),
      nodeAnchorSide(deep.nodeAnchorSide), thisSide(deep.thisSide), objectId(idOf(deep.object)),
      objectSide(deep.objectSide), auxValue(deep.auxValue), secondaryNodeListId(idOf(deep.secondaryNodeList)),
      secondaryPrevNodeId(idOf(deep.secondaryPrevNode)), secondaryNodeAnchorSide(deep.secondaryNodeAnchorSide),
      secondaryThisSide(deep.secondaryThisSide), secondaryObjectId(idOf(deep.secondaryObject)),
      secondaryObjectSide(deep.secondaryObjectSide), altitude(deep.altitude), isOverTopSlab(deep.isOverTopSlab),
      valid(deep.valid)
{
}

bool ShallowObjectConstraint::operator==(const ShallowObjectConstraint& o) const
{
    // Because of the altitude tolerance, equality does not carry over: 0 equals 0.0008 and 0.0008
    // equals 0.0016, yet 0 differs from 0.0016. Do not use it to group or sort records.
    return nodeListId == o.nodeListId && prevNodeId == o.prevNodeId && objectId == o.objectId &&
           secondaryNodeListId == o.secondaryNodeListId && secondaryPrevNodeId == o.secondaryPrevNodeId &&
           secondaryObjectId == o.secondaryObjectId && nodeAnchorSide == o.nodeAnchorSide &&
           secondaryNodeAnchorSide == o.secondaryNodeAnchorSide && thisSide == o.thisSide &&
           objectSide == o.objectSide && secondaryThisSide == o.secondaryThisSide &&
           secondaryObjectSide == o.secondaryObjectSide && positionFromCenter.x == o.positionFromCenter.x &&
           positionFromCenter.y == o.positionFromCenter.y && auxValue == o.auxValue &&
           std::fabs(altitude - o.altitude) <= 0.001f && isOverTopSlab == o.isOverTopSlab && valid == o.valid;
}
} // namespace arch
