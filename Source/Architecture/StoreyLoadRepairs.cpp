#include "Architecture/Storey.h"

#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/DestroyControlPointCommand.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/RepairGroup.h"
#include "Architecture/Room.h"
#include "Architecture/Wall.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <array>
#include <vector>

namespace arch
{
namespace
{
NodeAnchorSide* sibling(NodeAnchorSide* side)
{
    return side->anchor()->side(side->index() == eNodeAnchorSideLeft ? eNodeAnchorSideRight : eNodeAnchorSideLeft);
}

// The best sides of a chunk: start left, start right, end left, end right;
// false when one is missing.
bool chunkSides(const Wall& wall, std::array<NodeAnchorSide*, 4>& sides)
{
    sides = {wall.getNodeAnchorSide(eControlPointStart, eWallSideLeft),
             wall.getNodeAnchorSide(eControlPointStart, eWallSideRight),
             wall.getNodeAnchorSide(eControlPointEnd, eWallSideLeft),
             wall.getNodeAnchorSide(eControlPointEnd, eWallSideRight)};
    return std::all_of(sides.begin(), sides.end(), [](const NodeAnchorSide* side) { return side != nullptr; });
}

// Both sides of every anchor take the greater of their heights.
void equaliseAnchorHeights(const std::vector<Node*>& nodes)
{
    for (Node* node : nodes)
        for (ENodeAnchor index : {eNodeAnchorPrev, eNodeAnchorNext})
        {
            NodeAnchor* anchor = node->anchor(index);
            const float height = std::max(anchor->side(eNodeAnchorSideLeft)->height(),
                                          anchor->side(eNodeAnchorSideRight)->height());
            anchor->side(eNodeAnchorSideLeft)->setHeightWithoutCommand(height);
            anchor->side(eNodeAnchorSideRight)->setHeightWithoutCommand(height);
        }
}

// The height, thickness and visibility of every side of the nodes, in order.
std::vector<float> sideValues(const std::vector<Node*>& nodes)
{
    std::vector<float> values;
    values.reserve(nodes.size() * 12);
    for (const Node* node : nodes)
        for (ENodeAnchor index : {eNodeAnchorPrev, eNodeAnchorNext})
            for (ENodeAnchorSide side : {eNodeAnchorSideLeft, eNodeAnchorSideRight})
            {
                const NodeAnchorSide* nodeSide = node->anchor(index)->side(side);
                values.push_back(nodeSide->height());
                values.push_back(nodeSide->thickness());
                values.push_back(nodeSide->isVisible() ? 1.0f : 0.0f);
            }
    return values;
}

// Enough passes of the side repairs for every damage seen to settle; a
// damage that would not settle must not hold the load up.
constexpr int kMaxSidePasses = 8;

// The two ends of each chunk agree: the end takes the start's heights and
// materials, each face the mean thickness and either end's visibility.
void matchChunkEnds(const std::vector<Wall*>& walls)
{
    for (const Wall* wall : walls)
    {
        std::array<NodeAnchorSide*, 4> sides;
        if (!chunkSides(*wall, sides))
            continue;
        NodeAnchorSide* startLeft = sides[0];
        NodeAnchorSide* startRight = sides[1];
        NodeAnchorSide* endLeft = sides[2];
        NodeAnchorSide* endRight = sides[3];
        endLeft->setHeightWithoutCommand(startLeft->height());
        endRight->setHeightWithoutCommand(startRight->height());
        for (auto pair : {std::make_pair(startLeft, endLeft), std::make_pair(startRight, endRight)})
        {
            const float thickness = (pair.first->thickness() + pair.second->thickness()) * 0.5f;
            pair.first->setThicknessWithoutCommand(thickness);
            pair.second->setThicknessWithoutCommand(thickness);
            const bool visible = pair.first->isVisible() || pair.second->isVisible();
            pair.first->setVisibleWithoutCommand(visible);
            pair.second->setVisibleWithoutCommand(visible);
        }
        endLeft->setMaterialWithoutCommand(startLeft->material());
        endRight->setMaterialWithoutCommand(startRight->material());
        for (NodeAnchorSide* side : sides)
            sibling(side)->setHeightWithoutCommand(side->height());
    }
}

// Each side along a chunk hands its height to its sibling and to both sides
// of the linked anchor, and its thickness, visibility and material to the
// linked side of the same index. A side of an open end has no linked anchor:
// only its sibling follows.
void matchLinkedSides(const std::vector<Wall*>& walls)
{
    for (const Wall* wall : walls)
    {
        const std::vector<Wall::NodeAnchorSideResult>* lists[4] = {
            &wall->getNodeAnchorSides(eControlPointStart, eWallSideLeft),
            &wall->getNodeAnchorSides(eControlPointStart, eWallSideRight),
            &wall->getNodeAnchorSides(eControlPointEnd, eWallSideLeft),
            &wall->getNodeAnchorSides(eControlPointEnd, eWallSideRight)};
        std::vector<NodeAnchorSide*> sequence;
        size_t longest = 0;
        for (const auto* list : lists)
            longest = std::max(longest, list->size());
        for (size_t i = 0; i < longest; ++i)
            for (const auto* list : lists)
                if (i < list->size() && (*list)[i].nodeAnchorSide)
                    sequence.push_back((*list)[i].nodeAnchorSide);
        for (NodeAnchorSide* side : sequence)
        {
            const float height = side->height();
            sibling(side)->setHeightWithoutCommand(height);
            NodeAnchor* linked = side->anchor()->linkedAnchor();
            if (!linked)
                continue;
            NodeAnchorSide* same = linked->side(side->index());
            sibling(same)->setHeightWithoutCommand(height);
            same->setHeightWithoutCommand(height);
            same->setThicknessWithoutCommand(side->thickness());
            same->setVisibleWithoutCommand(side->isVisible());
            same->setMaterialWithoutCommand(side->material());
        }
    }
}

// Projects of the older chunk model kept a stack's thickness, visibility and
// material on its bottom chunk only: the visible chunks above take them.
void copyBottomChunkSides(const std::vector<Wall*>& walls)
{
    for (const Wall* wall : walls)
    {
        if (!wall->isBottomChunk())
            continue;
        std::array<NodeAnchorSide*, 4> sides;
        if (!chunkSides(*wall, sides))
            continue;
        std::vector<Wall*> others = wall->getAllWallChunks();
        const auto self = std::find(others.begin(), others.end(), wall);
        if (self == others.end())
            continue;
        others.erase(self);
        for (const Wall* other : others)
        {
            if (!other->isVisible())
                continue;
            // Left and right swap when the other chunk runs the other way.
            const bool same = other->getControlPointIndex(wall->getControlPoint(0)) == eControlPointStart;
            const EControlPoint atStart = same ? eControlPointStart : eControlPointEnd;
            const EControlPoint atEnd = same ? eControlPointEnd : eControlPointStart;
            const EWallSide a = same ? eWallSideLeft : eWallSideRight;
            const EWallSide b = same ? eWallSideRight : eWallSideLeft;
            const std::array<NodeAnchorSide*, 4> targets = {
                other->getNodeAnchorSide(atStart, a), other->getNodeAnchorSide(atStart, b),
                other->getNodeAnchorSide(atEnd, a), other->getNodeAnchorSide(atEnd, b)};
            if (std::any_of(targets.begin(), targets.end(), [](const NodeAnchorSide* side) { return !side; }))
                continue;
            for (size_t i = 0; i < 4; ++i)
            {
                targets[i]->setThicknessWithoutCommand(sides[i]->thickness());
                targets[i]->setVisibleWithoutCommand(sides[i]->isVisible());
                sibling(targets[i])->setVisibleWithoutCommand(sides[i]->isVisible());
                targets[i]->setMaterialWithoutCommand(sides[i]->material());
            }
        }
    }
}
// Records naming an element that offers no surface to stand on (a control
// point, a list, a wire, a comment: a damaged file) go before any repair,
// whose merges may destroy such an element under them.
void dropRecordsOnElementsWithoutSurfaces(const std::vector<Object*>& objects)
{
    for (Object* object : objects)
    {
        std::vector<ObjectConstraint2> records = object->constraints2();
        const auto kept = std::remove_if(records.begin(), records.end(), [](const ObjectConstraint2& record) {
            const Element* element = record.element;
            return element && (element->asControlPoint() || element->asNodeList() || element->asWire() ||
                               element->asComment());
        });
        if (kept == records.end())
            continue;
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Object %u: %d records naming elements without surfaces dropped", object->getId().value(),
                       static_cast<int>(records.end() - kept));
        records.erase(kept, records.end());
        object->setConstraints2WithoutCommand(records);
    }
}
} // namespace

void Storey::runLoadRepairs(const std::map<Id, math::Transform3>& savedPlaces)
{
    dropRecordsOnElementsWithoutSurfaces(std::vector<Object*>(mObjects.get()));
    const bool imported = mArchitecture->isV2Project();
    // The completion of an imported project removes repeated nodes itself,
    // and logs each; nodes left on their neighbour go after it. A project
    // saved by this program may hold a node on its neighbour (editing can
    // leave one): it keeps it, as it was saved.
    if (!imported)
        openRingsOfTwoNodes();
    repairShortNodeLists();
    dropUnfittingLegacyRecords();
    if (imported)
    {
        loadV2Project();
        // The completion's merges may leave a list of one node: it goes now,
        // not at the next load, so that one load repairs all it repairs.
        removeNodesOnTheirNeighbour();
        openRingsOfTwoNodes();
        repairShortNodeLists();
    }
    const std::vector<float> loadedValues = sideValues(nodes());
    equaliseAnchorHeights(nodes());
    // Copies: reading the sides may regenerate chunks.
    matchChunkEnds(std::vector<Wall*>(walls()));
    matchLinkedSides(std::vector<Wall*>(walls()));
    if (mArchitecture->loadedVersion() < 5)
        copyBottomChunkSides(std::vector<Wall*>(walls()));
    repairRoomWallHeights();
    // One pass may leave work for the next load: a side without height (a
    // damaged file) bounds no chunk until the rooms raise it, and a node on
    // its neighbour makes the ends pair up otherwise once they are matched.
    // The passes run again until one changes nothing, so that the first
    // save is what every later load keeps.
    std::vector<float> before = loadedValues;
    for (int pass = 0; pass < kMaxSidePasses; ++pass)
    {
        std::vector<float> after = sideValues(nodes());
        if (after == before)
            break;
        before.swap(after);
        equaliseAnchorHeights(nodes());
        matchChunkEnds(std::vector<Wall*>(walls()));
        matchLinkedSides(std::vector<Wall*>(walls()));
        repairRoomWallHeights();
    }
    reexpressObjectRecords(savedPlaces);
}

void Storey::removeNodesOnTheirNeighbour()
{
    runRepairGroup(*mArchitecture, "Storey::load Remove nodes standing on their neighbour", [this]() {
        // A removal brings the next node onto the kept one when three or
        // more stood together: scan again until a scan removes nothing.
        for (bool removed = true; removed;)
        {
            removed = false;
            // By id: a removal changes the lists being walked.
            std::vector<std::pair<Id, Id>> pairs;
            for (const NodeList* list : mNodeLists.get())
            {
                std::vector<Node*> nodes;
                list->nodes(nodes);
                for (size_t i = 1; i < nodes.size(); ++i)
                    if (nodes[i]->position() == nodes[i - 1]->position())
                        pairs.emplace_back(nodes[i - 1]->getId(), nodes[i]->getId());
                // The segment that closes a ring.
                if (list->closed() && nodes.size() > 2 && nodes.back()->position() == nodes.front()->position())
                    pairs.emplace_back(nodes.front()->getId(), nodes.back()->getId());
            }
            for (const auto& [keptId, goneId] : pairs)
            {
                Node* kept = node(keptId);
                Node* gone = node(goneId);
                if (!kept || !gone || gone->nodeList() != kept->nodeList() || gone->nodeList()->nodeCount() < 3)
                    continue;
                utilities::log(eLogLevelError, __FILE__, __LINE__,
                               "Node %u stands on its neighbour %u in node list %u: removed", goneId.value(),
                               keptId.value(), gone->nodeList()->getId().value());
                // The segment that leaves the removed node runs from the kept
                // one now, with the sides it had.
                const bool after = kept->nextNode() == gone;
                NodeAnchor* from = gone->anchor(after ? eNodeAnchorNext : eNodeAnchorPrev);
                NodeAnchor* to = kept->anchor(after ? eNodeAnchorNext : eNodeAnchorPrev);
                for (ENodeAnchorSide index : {eNodeAnchorSideLeft, eNodeAnchorSideRight})
                {
                    const NodeAnchorSide* source = from->side(index);
                    NodeAnchorSide* target = to->side(index);
                    target->setHeightWithoutCommand(source->height());
                    target->setThicknessWithoutCommand(source->thickness());
                    target->setVisibleWithoutCommand(source->isVisible());
                    target->setMaterialWithoutCommand(source->material());
                }
                ControlPoint* point = gone->controlPoint();
                forgetBeforeRepair(gone);
                destroyNode(gone);
                if (point && point->nodeCount() == 0)
                    destroyControlPointInRepair(point);
                removed = true;
            }
        }
    });
}

void Storey::openRingsOfTwoNodes()
{
    runRepairGroup(*mArchitecture, "Storey::load Open closed node lists of two nodes", [this]() {
        for (NodeList* list : std::vector<NodeList*>(mNodeLists.get()))
        {
            if (!list->closed() || list->nodeCount() != 2)
                continue;
            Node* first = list->firstNode();
            Node* second = first ? first->nextNode() : nullptr;
            if (!second)
                continue;
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "Node list %u is closed over two nodes, one segment run twice: opened after node %u",
                           list->getId().value(), second->getId().value());
            // The room goes with the ring, and the segment from the second
            // node back to the first with the opening: the records naming
            // either are forgotten first.
            if (list->room())
                forgetBeforeRepair(list->room());
            forgetBeforeRepair(second);
            list->openAfter(second);
        }
    });
}

void Storey::repairShortNodeLists()
{
    runRepairGroup(*mArchitecture, "Storey::load Fix rooms/nodelists with 0-1 nodes", [this]() {
        // By id: destroying one list may take others with it.
        std::vector<Id> lists;
        for (const NodeList* list : mNodeLists.get())
            lists.push_back(list->getId());
        for (Id id : lists)
        {
            NodeList* list = nodeList(id);
            if (!list || list->nodeCount() > 1)
                continue;
            releaseObjectsOfShortList(list);
            forgetBeforeRepair(list);
            if (list->room())
                forgetBeforeRepair(list->room());
            if (Node* node = list->firstNode())
            {
                forgetBeforeRepair(node);
                ControlPoint* point = node->controlPoint();
                if (point && point->nodeCount() == 1)
                {
                    point->unregisterNodeWithCommand(point->nodeAt(0));
                    destroyControlPointInRepair(point);
                }
                destroyNode(node);
            }
            destroyNodeList(list);
        }
        // A node of no list (a damaged file) has no edit that reaches it.
        std::vector<Id> strays;
        for (const Node* node : mNodes.get())
            if (!node->nodeList())
                strays.push_back(node->getId());
        for (Id id : strays)
        {
            Node* node = this->node(id);
            if (!node)
                continue;
            ControlPoint* point = node->controlPoint();
            forgetBeforeRepair(node);
            destroyNode(node);
            if (point && point->nodeCount() == 0)
                destroyControlPointInRepair(point);
        }
    });
}

void Storey::forgetBeforeRepair(const Element* element)
{
    const int objects = forgetInObjectRecords(element);
    if (objects != 0)
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Element %u, removed by a load repair, was named by the records of %d objects: they keep "
                       "their place without them",
                       element->getId().value(), objects);
}

void Storey::destroyControlPointInRepair(ControlPoint* point)
{
    forgetBeforeRepair(point);
    mArchitecture->pushCommand(new DestroyControlPointCommand(point, this));
}

void Storey::repairRoomWallHeights()
{
    runRepairGroup(*mArchitecture, "Storey::Set all nodes on closed nodelists to the nodelist's maximum height",
                   [this]() {
                       const std::vector<NodeList*> lists = mNodeLists.get();
                       for (const NodeList* list : lists)
                       {
                           Room* room = list->room();
                           if (!room)
                               continue;
                           // A room without a linked side has no wall to
                           // measure: it keeps its heights.
                           bool linked = false;
                           float height = 0.0f;
                           Node* first = list->firstNode();
                           uint32_t steps = 0;
                           for (Node* node = first; node && steps < list->nodeCount(); ++steps)
                           {
                               for (ENodeAnchor index : {eNodeAnchorPrev, eNodeAnchorNext})
                               {
                                   const NodeAnchor* anchor = node->anchor(index);
                                   if (!anchor->linkedAnchor())
                                       continue;
                                   linked = true;
                                   height = std::max({height, anchor->side(eNodeAnchorSideLeft)->height(),
                                                      anchor->side(eNodeAnchorSideRight)->height()});
                               }
                               node = node->nextNode();
                               if (node == first)
                                   break;
                           }
                           if (linked)
                               room->setWallHeight(height);
                       }
                   });
}
} // namespace arch
