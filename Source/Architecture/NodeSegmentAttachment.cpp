#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/MergeCandidate.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/Storey.h"
#include "Math/AABB3.h"
#include "Math/Constants.h"

#include <algorithm>
#include <cmath>

namespace arch
{
namespace
{
// Segments shorter than this never take a node: their direction is noise.
constexpr float MIN_SEGMENT_LENGTH = 0.001f;
// Slack on the segment's parameter, absorbing the rounding of a point that
// passed the footprint test right at an end.
constexpr float PARAMETER_SLACK = 0.001f;
// Two nodes closer than this on both axes stand at the same place.
constexpr float SAME_PLACE = 0.001f;

int idOf(const Element* element)
{
    return static_cast<int>(element->getId().value());
}

bool isExcluded(const std::vector<NodeList*>& excluded, const NodeList* list)
{
    return std::find(excluded.begin(), excluded.end(), list) != excluded.end();
}

// The foot of the point on the segment starting at the node, when the
// node has a next node, the point lies in the segment's footprint and the
// projection succeeds.
bool projectOntoSegmentOf(const Node& start, const math::Vector2<float>& point, math::Vector2<float>& projected)
{
    const Node* next = start.nextNode();
    if (!next || !start.virtualGeometryToNextNode().containsPoint(point))
        return false;
    return Node::projectOntoSegment(start.position(), next->position(), point, projected);
}
} // namespace

bool Node::segmentStartsOrEndsAt(const ControlPoint* point) const
{
    const Node* next = nextNode();
    return controlPoint() == point || (next && next->controlPoint() == point);
}

bool Node::projectOntoSegment(const math::Vector2<float>& start, const math::Vector2<float>& end,
                              const math::Vector2<float>& point, math::Vector2<float>& projected)
{
    const math::Vector2<float> d = end - start;
    const math::Vector2<float> u = d.normalized(math::LENGTH_THRESHOLD);
    const float length = d.dot(u);
    if (std::fabs(length) <= MIN_SEGMENT_LENGTH)
        return false;
    const float t = (point - start).dot(u) / length;
    if (!(-PARAMETER_SLACK < t && t < 1.0f + PARAMETER_SLACK))
        return false;
    projected = start + d * t;
    return true;
}

void Node::collectSegmentsAtControlPoint(const std::vector<NodeList*>& excluded, std::vector<Node*>& out) const
{
    const ControlPoint* here = controlPoint();
    Storey* owner = storey();
    if (!here || !owner)
        return;
    const math::Vector2<float>& p = position();
    const math::AABB3 box(math::Vector3<float>(p.x, p.y, here->bottomAltitude()),
                          math::Vector3<float>(p.x, p.y, here->topAltitude()));
    std::vector<Node*> found;
    owner->queryNodesInBox(box, found);
    for (Node* start : found)
        if (!isExcluded(excluded, start->nodeList()) && !start->segmentStartsOrEndsAt(here))
            out.push_back(start);
}

void Node::attachOntoSegments(const std::vector<NodeList*>& excluded, std::vector<Node*>& created)
{
    std::vector<Node*> starts;
    collectSegmentsAtControlPoint(excluded, starts);
    for (Node* start : starts)
    {
        // An earlier attachment may have inserted a node on this control
        // point right after the start: that segment now ends here.
        if (!start->segmentStartsOrEndsAt(controlPoint()))
            attach(start, true, created);
    }
}

void Node::attach(Node* segmentStart, bool moveOntoSegment, std::vector<Node*>& created)
{
    ControlPoint* here = controlPoint();
    Storey* owner = storey();
    NodeList* list = segmentStart->nodeList();
    // Both forms need the projection to succeed, not only the move: a node
    // inserted on a segment too short to have a direction would stand off
    // its line.
    math::Vector2<float> projected;
    if (!here || !owner || !list || !projectOntoSegmentOf(*segmentStart, position(), projected))
        return;
    Node* next = segmentStart->nextNode();
    if (moveOntoSegment)
    {
        architecture()->trace("attach control point %d on nodeList %d", idOf(here), idOf(list));
        here->setPosition(projected);
    }
    else
        architecture()->trace("attach nodeList %d on control point %d", idOf(list), idOf(here));

    const math::Vector2<float> p = position();
    if (list->nodeAt(p, SAME_PLACE))
        return;

    NodeSnapshot snapshot;
    snapshot.position = p;
    snapshot.controlPointId = here->getId();
    // The split segment's sides continue on both halves.
    snapshot.prevLeft = NodeAnchorSideSnapshot(*segmentStart->anchorSide(eNodeAnchorNext, eNodeAnchorSideLeft));
    snapshot.prevRight = NodeAnchorSideSnapshot(*segmentStart->anchorSide(eNodeAnchorNext, eNodeAnchorSideRight));
    snapshot.nextLeft = NodeAnchorSideSnapshot(*next->anchorSide(eNodeAnchorPrev, eNodeAnchorSideLeft));
    snapshot.nextRight = NodeAnchorSideSnapshot(*next->anchorSide(eNodeAnchorPrev, eNodeAnchorSideRight));
    Node* inserted = owner->createNode(snapshot);
    if (!inserted)
        return;
    list->addNodeAfter(inserted, segmentStart);
    updateConstrainedObjectsAfterInsert(inserted);
    inserted->attachOntoSegments({}, created);
    created.push_back(inserted);
}

void Node::collectSegmentCrossing(Node* segmentStart, bool towardsSegment, std::vector<MergeCandidate>& out)
{
    const ControlPoint* here = controlPoint();
    math::Vector2<float> projected;
    if (!here || !projectOntoSegmentOf(*segmentStart, position(), projected))
        return;
    const math::Vector2<float> at(here->position().x, here->position().y);
    MergeCandidate candidate;
    candidate.kind = MergeCandidate::eNodeOntoSegment;
    candidate.node = this;
    candidate.segmentNode = segmentStart;
    candidate.offset = towardsSegment ? projected - at : at - projected;
    out.push_back(candidate);
}

void Node::updateConstrainedObjectsAfterInsert(Node* inserted)
{
    Node* previous = inserted->prevNode();
    Node* next = inserted->nextNode();
    NodeList* list = inserted->nodeList();
    if (!previous || !next || !list)
        return;
    const float splitLength = (next->position() - previous->position()).length();
    const float toInserted = (inserted->position() - previous->position()).length();
    const float fromInserted = (next->position() - inserted->position()).length();
    // Setting a record changes the list's objects.
    const std::vector<Object*> objects = list->objects();
    for (Object* object : objects)
    {
        ObjectConstraint constraint = object->constraint();
        if (constraint.prevNode != previous)
            continue;
        // The record places the object by its offset from the segment's middle.
        float& offset = constraint.positionFromCenter.x;
        const float fromPrevious = splitLength * 0.5f + offset;
        if (fromPrevious > toInserted)
        {
            constraint.prevNode = inserted;
            offset -= (splitLength - fromInserted) * 0.5f;
        }
        else
            offset += (splitLength - toInserted) * 0.5f;
        object->setConstraint(constraint);
    }
}
} // namespace arch
