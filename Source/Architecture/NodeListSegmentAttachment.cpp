#include "Architecture/ControlPoint.h"
#include "Architecture/MergeCandidate.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeList.h"
#include "Architecture/Storey.h"

#include <algorithm>

namespace arch
{
namespace
{
// Calls visit(node, segmentStart) for every node of another list (outside
// the excluded ones) whose control point stands on a segment of the list,
// not at one of its ends: in the segment's footprint, with a vertical
// extent meeting the band from the list's slab bottom to the top of the
// segment's wall. The walk follows the links as they are when it reaches
// them, so a node that visit inserts after the segment's start is visited
// in its turn and the control points beyond it are found on its segment.
template <typename Visit>
void forEachNodeOnSegments(const NodeList& list, const std::vector<NodeList*>& excluded, Visit visit)
{
    Storey* owner = list.storey();
    Node* first = list.firstNode();
    if (!owner)
        return;
    const float bottom = list.slabBottomAltitude();
    std::vector<ControlPoint*> points;
    std::vector<Node*> standing;
    for (Node* start = first; start;)
    {
        if (start->nextNode())
        {
            const float height = start->anchor(eNodeAnchorNext)->height() + list.altitude() - bottom;
            points.clear();
            owner->queryControlPointsInRingAndRange(start->virtualGeometryToNextNode(), bottom, height, points);
            for (const ControlPoint* point : points)
            {
                standing.clear();
                point->collectNodes(standing);
                for (Node* node : standing)
                    if (std::find(excluded.begin(), excluded.end(), node->nodeList()) == excluded.end() &&
                        !start->segmentStartsOrEndsAt(node->controlPoint()))
                        visit(node, start);
            }
        }
        start = start->nextNode();
        if (start == first)
            break;
    }
}
} // namespace

void NodeList::attachOntoSegments(const std::vector<NodeList*>& excluded, std::vector<Node*>& created)
{
    std::vector<Node*> own;
    nodes(own);
    for (Node* node : own)
        node->attachOntoSegments(excluded, created);
    forEachNodeOnSegments(*this, excluded, [&created](Node* node, Node* start) { node->attach(start, false, created); });
}

void NodeList::collectSegmentCrossings(const std::vector<NodeList*>& excluded, std::vector<MergeCandidate>& out) const
{
    std::vector<Node*> own;
    nodes(own);
    std::vector<Node*> starts;
    for (Node* node : own)
    {
        starts.clear();
        node->collectSegmentsAtControlPoint(excluded, starts);
        for (Node* start : starts)
            node->collectSegmentCrossing(start, true, out);
    }
    forEachNodeOnSegments(*this, excluded,
                          [&out](Node* node, Node* start) { node->collectSegmentCrossing(start, false, out); });
}
} // namespace arch
