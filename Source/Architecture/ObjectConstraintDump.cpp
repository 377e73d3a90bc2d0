/*
 * Builds one log line from an attachment record. The first and the second support are each
 * formatted into a string of their own, then joined behind the caller's prefix. Pointers are
 * followed only after a null test, so a partly filled record can be dumped too.
 */
#include "Architecture/ENodeAnchor.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"
#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"

#include <string>

namespace arch
{
namespace
{
// The element must not be null: callers test the pointer first and print -1 where a missing one
// still needs a number.
int idOf(const Element* element)
{
    return static_cast<int>(element->getId().value());
}

// Each value other than right gives the first name, so a side out of range still indexes within
// the table.
const char* anchorSideName(int side)
{
    return NODE_ANCHOR_SIDE_NAMES[side == eNodeAnchorSideRight ? 1 : 0];
}
} // namespace

void ObjectConstraint::dump(const std::string& prefix) const
{
    if (!valid)
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "%s invalid", prefix.c_str());
        return;
    }
    using utilities::format;
    const std::string point = positionFromCenter.toGeoGebraString();
    // Points into the string above, which has to outlive the format calls below.
    const char* position = point.c_str();
    const double height = static_cast<double>(altitude);
    // A node whose list is gone (a record under repair) names list -1.
    const int listId = nodeList ? idOf(nodeList) : -1;
    const double listAltitude = nodeList ? static_cast<double>(nodeList->altitude()) : 0.0;
    std::string primary;
    // A record on a wall may carry its node list as well, so the node is tested first; the other
    // way round, the segment and its anchor side would be missing from the line.
    if (prevNode)
        primary = format("nodeList %d prevNode %d nodeAnchorSide %s thisSide %s altitude %f nodeList.altitude %f "
                         "positionFromCenter %s",
                         listId, idOf(prevNode), anchorSideName(nodeAnchorSide), objectSideName(thisSide), height,
                         listAltitude, position);
    else if (nodeList)
        primary = format("nodeList %d thisSide %s isOverTopSlab %d altitude %f nodeList.altitude %f "
                         "positionFromCenter %s",
                         listId, objectSideName(thisSide), isOverTopSlab ? 1 : 0, height, listAltitude, position);
    else if (object)
        primary = format("object %d (%s) thisSide %s objectSide %s altitude %f positionFromCenter %s", idOf(object),
                         object->typeName().c_str(), objectSideName(thisSide), objectSideName(objectSide), height,
                         position);
    else
        primary = format("altitude %f positionFromCenter %s", height, position);

    // Stays empty when there is neither a second node list nor a second object, which logs as
    // secondary[]. A second node list without its node prints -1 for the node.
    std::string secondary;
    if (secondaryNodeList)
        secondary = format("secondaryNodeList %d secondaryPrevNode %d secondaryNodeAnchorSide %s "
                           "secondaryThisSide %s",
                           idOf(secondaryNodeList), secondaryPrevNode ? idOf(secondaryPrevNode) : -1,
                           anchorSideName(secondaryNodeAnchorSide), objectSideName(secondaryThisSide));
    else if (secondaryObject)
        secondary = format("secondaryObject %d (%s) secondaryThisSide %s secondaryObjectSide %s",
                           idOf(secondaryObject), secondaryObject->typeName().c_str(),
                           objectSideName(secondaryThisSide), objectSideName(secondaryObjectSide));
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "%s primary[%s] secondary[%s]", prefix.c_str(),
                   primary.c_str(), secondary.c_str());
}
} // namespace arch
