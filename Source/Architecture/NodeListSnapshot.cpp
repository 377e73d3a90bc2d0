/*
 * Copies a live node list's base element data and ring flag into a snapshot.
 */
#include "Architecture/NodeListSnapshot.h"

#include "Architecture/NodeList.h"

namespace arch
{
NodeListSnapshot::NodeListSnapshot(const NodeList& nodeList) : ElementSnapshot(nodeList), closed(nodeList.closed())
{
    type = eElementTypeNodeList;
}
} // namespace arch
