#include "Architecture/Storey.h"

#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/DestroyNodeCommand.h"
#include "Architecture/DestroyNodeListCommand.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/Room.h"
#include "Math/Constants.h"
#include "Math/Vector2.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace arch
{
namespace
{
// Undoable: the legacy records that name the element (a node list or the
// node starting a wall segment, as first or second support) lose that
// support before it is destroyed; a record left naming it would point at
// freed memory.
void dropLegacySupportsOn(const std::vector<Object*>& objects, const Element* element)
{
    for (Object* object : std::vector<Object*>(objects))
    {
        ObjectConstraint record = object->constraint();
        bool changed = false;
        if (record.nodeList == element || record.prevNode == element)
        {
            record.nodeList = nullptr;
            record.prevNode = nullptr;
            changed = true;
        }
        if (record.secondaryNodeList == element || record.secondaryPrevNode == element)
        {
            record.secondaryNodeList = nullptr;
            record.secondaryPrevNode = nullptr;
            changed = true;
        }
        if (changed)
            object->setConstraint(record);
    }
}
} // namespace

void Storey::destroyNode(Node* node)
{
    if (!node || !canRecord("destroyNode"))
        return;
    ControlPoint* point = node->controlPoint();
    noteEndsAround(node);
    // The segment ending at the node goes with it (its start then runs on to
    // the next node, or ends the list): what stands on it waits with the
    // node's own objects. A segment of no length, merged away, carries
    // nothing of its own, and one that runs straight on through the node
    // still holds what stands on it.
    Node* before = node->prevNode();
    Node* after = node->nextNode();
    bool straight = false;
    if (before && after && before != node && after != node)
    {
        const math::Vector2<float> in = (node->position() - before->position()).normalized(math::LENGTH_THRESHOLD);
        const math::Vector2<float> out = (after->position() - node->position()).normalized(math::LENGTH_THRESHOLD);
        straight = in.dot(out) >= 1.0f - 0.001f;
    }
    if (before && before != node && before->controlPoint() != point && !straight)
        detachObjectsFrom(before);
    if (NodeList* list = node->nodeList())
    {
        list->removeNode(node);
        // A ring left enclosing no area (two nodes, or all in a line) holds
        // no room: the room goes in the same undo step, as when a ring opens.
        if (Room* room = list->room(); room && list->closed() && list->unorderedPolygon().empty())
            destroyRoom(room);
    }
    if (point)
        point->unregisterNodeWithCommand(node);
    for (ENodeAnchor anchor : {eNodeAnchorPrev, eNodeAnchorNext})
        for (ENodeAnchorSide side : {eNodeAnchorSideLeft, eNodeAnchorSideRight})
            node->anchorSide(anchor, side)->resetMetaData();
    dropLegacySupportsOn(objects(), node);
    mArchitecture->pushCommand(new DestroyNodeCommand(node, this));
}

void Storey::destroyNodeAndDissolve(Node* node, std::vector<Node*>& removed)
{
    ControlPoint* point = node->controlPoint();
    destroyNode(node);
    if (point)
        point->dissolve(&removed);
}

void Storey::destroyNodeList(NodeList* nodeList)
{
    std::set<Id> visited;
    destroyNodeList(nodeList, visited);
}

void Storey::destroyNodeList(NodeList* nodeList, std::set<Id>& visited)
{
    if (!nodeList || !canRecord("destroyNodeList") || !visited.insert(nodeList->getId()).second)
        return;
    // By id: destroying one carried list may take nodes of another with it.
    std::vector<Id> carried;
    for (NodeList* list : nodeList->constrainedNodeLists())
        carried.push_back(list->getId());
    for (Id id : carried)
        destroyNodeList(this->nodeList(id), visited);
    if (Room* room = nodeList->room())
        destroyRoom(room);
    if (nodeList->closed() && nodeList->firstNode())
        nodeList->openAfter(nodeList->firstNode());
    nodeList->setAltitude(0.0f);
    std::vector<Node*> nodes;
    nodeList->nodes(nodes);
    std::vector<Node*> removed;
    for (Node* node : nodes)
        if (std::find(removed.begin(), removed.end(), node) == removed.end())
            destroyNodeAndDissolve(node, removed);
    dropLegacySupportsOn(objects(), nodeList);
    mArchitecture->pushCommand(new DestroyNodeListCommand(nodeList, this));
}

void Storey::destroyNodes(std::vector<Node*> nodes)
{
    if (!canRecord("destroyNodes"))
        return;
    // Ids, not pointers: an earlier step may destroy a later node. The
    // pointers only serve to recognise the nodes a dissolution reports.
    std::vector<std::pair<Id, Node*>> pending;
    pending.reserve(nodes.size());
    for (Node* node : nodes)
        if (node)
            pending.emplace_back(node->getId(), node);
    while (!pending.empty())
    {
        const Id id = pending.back().first;
        pending.pop_back();
        Node* node = this->node(id);
        NodeList* list = node ? node->nodeList() : nullptr;
        if (!node || !list || !node->controlPoint())
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "destroyNodes: node %d is gone or has no node list or control point; skipped",
                           static_cast<int>(id.value()));
            continue;
        }
        // The last node of an open list starts no segment: nothing goes
        // (splitting after it would leave an empty list behind).
        if (!list->closed() && node == list->lastNode() && node != list->firstNode())
            continue;
        // Every branch below takes away the segment that starts at the node:
        // what stands on it waits with the other detached objects, as it
        // does when the node itself goes, rather than keep records on a
        // surface that no longer exists.
        detachObjectsFrom(node);
        noteEndsAround(node);
        std::vector<Node*> removed;
        if (list->closed())
            list->openAfter(node);
        else if (node == list->firstNode())
            destroyNodeAndDissolve(node, removed);
        else if (list->lastNode() && node == list->lastNode()->prevNode())
            destroyNodeAndDissolve(list->lastNode(), removed);
        else
            list->splitAt(node);
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [&removed](const std::pair<Id, Node*>& entry) {
                                         return std::find(removed.begin(), removed.end(), entry.second) !=
                                                removed.end();
                                     }),
                      pending.end());
        if (list->nodeCount() < 2)
            destroyNodeList(list);
    }
}
} // namespace arch
