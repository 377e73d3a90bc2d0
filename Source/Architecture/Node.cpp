/*
 * Implements a plan node as a link in a chain: neighbours are reached through the previous and
 * next anchors, and the outline and top altitudes computed here belong to the segment towards the
 * next node. setPosition and setFlags push commands on the architecture, while load and
 * restoreSnapshot change the node directly. When the segment's outline changes or becomes dirty,
 * callbacks tell the storey. Walls along a segment are found through the control points at its two
 * ends.
 */
#include "Architecture/Node.h"

#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/Wall.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/SetPropertyCommand.h"
#include "Architecture/Storey.h"
#include "Architecture/architecture.pb.h"
#include "Math/Constants.h"
#include "Utilities/VectorGrowth.h"

#include <algorithm>
#include <cmath>

namespace arch
{
Node::Node(Storey* storey, Id id, const math::Vector2<float>& position)
    : Element(storey, id), mPosition(this, position), mNodeList(this, nullptr), mControlPoint(this, nullptr),
      mAnchors{std::make_unique<NodeAnchor>(this, eNodeAnchorPrev), std::make_unique<NodeAnchor>(this, eNodeAnchorNext)},
      mVirtualGeometryToNextNode(this), mTopAltitudeWithSlabToNextNode(this), mTopAltitudeWithSlabAndGableToNextNode(this),
      mConstraintSurfaces(this)
{
    mType = eElementTypeNode;
    mTypeMask |= 1u << eElementTypeNode;
}

Node::~Node()
{
    // Releases the anchors while the node's other members still exist, whatever order those are
    // declared in.
    mAnchors[eNodeAnchorPrev].reset();
    mAnchors[eNodeAnchorNext].reset();
}

math::AABB3 Node::computeWorldAABB() const
{
    return math::AABB3();
}

ENodeAnchorSide Node::sideIndexOf(ENodeAnchor anchorIndex, const NodeAnchorSide* side) const
{
    // Whatever is not the left side of this anchor is answered as right, so the caller must pass a
    // side that belongs to it.
    return side == anchorSide(anchorIndex, eNodeAnchorSideLeft) ? eNodeAnchorSideLeft : eNodeAnchorSideRight;
}

Node* Node::neighbour(ENodeAnchor index) const
{
    const NodeAnchor* linked = mAnchors[index]->linkedAnchor();
    return linked ? linked->node() : nullptr;
}

void Node::setNeighbourWithoutCommand(ENodeAnchor index, Node* other)
{
    // Links join opposite ends: this node's next anchor meets the other's previous anchor, and the
    // reverse.
    const ENodeAnchor opposite = index == eNodeAnchorPrev ? eNodeAnchorNext : eNodeAnchorPrev;
    mAnchors[index]->setLinkedAnchorWithoutCommand(other ? other->anchor(opposite) : nullptr);
}

void Node::setPosition(const math::Vector2<float>& position)
{
    if (position == mPosition.value())
        return;
    // The list first settles the objects on the segments the move shrinks.
    if (NodeList* list = mNodeList.value())
        list->onNodeMoved(this, position);
    // The list was told while the node still stood at its old place, and that old position is read
    // again here for the command. The command names the node by id, not by pointer.
    Architecture* owner = architecture();
    owner->pushCommand(new SetPropertyCommand<Node, const math::Vector2<float>&>(
        mId, &Node::setPositionWithoutCommand, mPosition.value(), position, owner));
}

void Node::setFlags(util::Flags<ENodeFlag> flags)
{
    if (flags == mFlags)
        return;
    Architecture* owner = architecture();
    owner->pushCommand(
        new SetPropertyCommand<Node, util::Flags<ENodeFlag>>(mId, &Node::setFlagsWithoutCommand, mFlags, flags, owner));
}

bool Node::isCorner() const
{
    const Node* prev = prevNode();
    const Node* next = nextNode();
    // The end of an open chain counts as a corner.
    if (!prev || !next)
        return true;
    const math::Vector2<float>& here = position();
    const math::Vector2<float> in = (here - prev->position()).normalized(math::LENGTH_THRESHOLD);
    const math::Vector2<float> out = (next->position() - here).normalized(math::LENGTH_THRESHOLD);
    // The dot product of two unit vectors is the cosine of the bend, so the limit lies near 2.6
    // degrees: a bend of 2 degrees (0.9994) is no corner, one of 3 degrees (0.9986) is.
    return in.dot(out) < 0.999f;
}

void Node::computeVirtualGeometryToNextNode(math::Vector2<float>* points) const
{
    // Not tested for null: callers make sure there is a next node.
    const Node* next = nextNode();
    const math::Vector2<float>& start = position();
    math::Vector2<float> end = next->position();
    // A segment shorter than a millimetre still gets a direction.
    if ((end - start).squaredLength() < 1.0000001e-6f)
        end = start + math::Vector2<float>(0.001f, 0.001f);
    const math::Vector2<float> direction = (end - start).normalized(math::LENGTH_THRESHOLD);
    // For the direction (1, 0), right is (0, -1) and left is (0, 1).
    const math::Vector2<float> right(direction.y, -direction.x);
    const math::Vector2<float> left(-direction.y, direction.x);
    const NodeAnchor& out = *anchor(eNodeAnchorNext);
    const NodeAnchor& in = *next->anchor(eNodeAnchorPrev);
    // The order runs once round the outline: start, right side, end, left side. From (0, 0) to (4,
    // 0) with 0.1 on each side it gives (0, 0), (0, -0.1), (4, -0.1), (4, 0), (4, 0.1), (0, 0.1).
    // Each end has its own thicknesses, so the strip may taper.
    points[0] = start;
    points[1] = start + right * out.side(eNodeAnchorSideRight)->thickness();
    points[2] = end + right * in.side(eNodeAnchorSideRight)->thickness();
    points[3] = end;
    points[4] = end + left * in.side(eNodeAnchorSideLeft)->thickness();
    points[5] = start + left * out.side(eNodeAnchorSideLeft)->thickness();
}

math::Vector2<float>* Node::virtualGeometryBuffer()
{
    // One buffer serves all nodes: a computation written to it replaces the points of the one
    // before, whichever node that was for.
    static math::Vector2<float> points[6];
    return points;
}

math::Ring2<float> Node::virtualGeometryToNextNodeBinding()
{
    if (!nextNode())
        return math::Ring2<float>();
    math::Vector2<float>* points = virtualGeometryBuffer();
    computeVirtualGeometryToNextNode(points);
    return math::Ring2<float>(points, points + 6);
}

void Node::onVirtualGeometryToNextNodeChanged()
{
    // The storey is told before the member below is updated, so during this call it still holds
    // the ring recorded last time.
    if (Storey* owner = storey())
        owner->onNodeGeometryChanged(this);
    mLastIndexedVirtualGeometry = mVirtualGeometryToNextNode.cachedValue();
}

void Node::onVirtualGeometryToNextNodeDirtyChanged()
{
    if (Storey* owner = storey())
        owner->onNodeGeometryDirty(this);
}

float Node::topAltitudeWithSlabToNextNodeBinding()
{
    const NodeList* list = nodeList();
    const float altitude = list ? list->altitude() : 0.0f;
    const Room* room = list ? list->room() : nullptr;
    // A visible ceiling puts the room's height and slab in place of the anchor's height. At
    // altitude 3 with a room height of 2.5 and a slab of 0.3 the top is 5.8; without the ceiling,
    // an anchor height of 2.5 gives 5.5.
    if (room && room->isCeilingVisible())
        return (room->getHeight() + altitude) + room->topSlabThickness();
    return anchor(eNodeAnchorNext)->height() + altitude;
}

float Node::topAltitudeWithSlabAndGableToNextNodeBinding()
{
    const float base = topAltitudeWithSlabToNextNode();
    const Node* next = nextNode();
    Storey* owner = storey();
    if (!next || !owner)
        return base;
    // The segment shortened at both ends, so that lists that only meet it at
    // a corner do not count as running along it.
    const math::Vector2<float>& start = position();
    const math::Vector2<float>& end = next->position();
    // A segment from 0 to 4 along x is compared as 0.201 to 3.799.
    const math::Vector2<float> shortStart = start + (end - start).normalized(math::LENGTH_THRESHOLD) * 0.201f;
    const math::Vector2<float> shortEnd = end - (end - shortStart).normalized(math::LENGTH_THRESHOLD) * 0.201f;
    const math::Vector2<float> direction = (shortEnd - shortStart).normalized(math::LENGTH_THRESHOLD);
    std::vector<Node*> crossing;
    owner->queryNodesCrossingRingBetween(virtualGeometryToNextNode(), base, 50.0f, crossing);
    for (const Node* other : crossing)
    {
        const Node* otherNext = other->nextNode();
        if (other == this || !otherNext)
            continue;
        const math::Vector2<float>& p = other->position();
        const math::Vector2<float>& q = otherNext->position();
        const math::Vector2<float> otherDirection = (q - p).normalized(math::LENGTH_THRESHOLD);
        // The cross product of unit vectors is the sine of the angle between them; its magnitude
        // is used so that a segment running the opposite way is parallel too.
        const bool parallel = std::fabs(direction.cross(otherDirection)) <= 0.001f;
        // Both segments' ends are tried, because when one segment lies wholly inside the other,
        // only the ends of the inner one touch. One such neighbour is enough to keep the plain
        // altitude, with no raise to the roofs.
        if (parallel && (isPointOnSegment(shortStart, shortEnd, p, 0.001f) ||
                         isPointOnSegment(shortStart, shortEnd, q, 0.001f) ||
                         isPointOnSegment(p, q, shortStart, 0.001f) || isPointOnSegment(p, q, shortEnd, 0.001f)))
            return base;
    }
    return raiseToRoofsOverSegment(base);
}

void Node::collectWallsTowards(ENodeAnchor index, std::vector<Wall*>& out, bool all) const
{
    const Node* other = neighbour(index);
    const ControlPoint* here = controlPoint();
    if (!other || !here)
        return;
    const ControlPoint* there = other->controlPoint();
    // Two nodes on the same control point have no segment between them for a wall to stand on.
    if (!there || there == here)
        return;
    const std::vector<Wall*>& walls = here->walls();
    utilities::reserveForAppend(out, walls.size());
    const NodeList* list = nodeList();
    const float bottom = list ? list->altitude() : 0.0f;
    const float top = bottom + anchor(index)->height();
    for (Wall* wall : walls)
    {
        // The walls come from this end's control point; one that also has the far control point
        // spans the segment.
        if (!wall->hasControlPoint(there))
            continue;
        const float wallBottom = wall->getAltitude();
        // The height ranges must truly overlap unless all is set. For a node from 0 to 2.5, a wall
        // starting at 2.5 overlaps by 0 and is left out, while one starting at 2 is taken.
        if (all || std::min(top, wallBottom + wall->getHeight()) - std::max(bottom, wallBottom) > 0.0f)
            out.push_back(wall);
    }
}

void Node::collectWallsToNextNode(std::vector<Wall*>& out, bool all) const
{
    collectWallsTowards(eNodeAnchorNext, out, all);
}

void Node::collectWallsToPrevNode(std::vector<Wall*>& out, bool all) const
{
    collectWallsTowards(eNodeAnchorPrev, out, all);
}

std::vector<Wall*> Node::wallsToNextNode(bool all) const
{
    std::vector<Wall*> walls;
    collectWallsToNextNode(walls, all);
    return walls;
}

std::vector<Wall*> Node::wallsToPrevNode(bool all) const
{
    std::vector<Wall*> walls;
    collectWallsToPrevNode(walls, all);
    return walls;
}

bool Node::isPointOnSegment(const math::Vector2<float>& a, const math::Vector2<float>& b,
                            const math::Vector2<float>& q, float tolerance)
{
    auto near = [tolerance](const math::Vector2<float>& u, const math::Vector2<float>& v) {
        // Each axis is compared on its own, so this is a square around the point, not a circle.
        return std::fabs(u.x - v.x) <= tolerance && std::fabs(u.y - v.y) <= tolerance;
    };
    if (near(a, q) || near(b, q))
        return true;
    const float length = (b - a).length();
    const float fromA = (q - a).length();
    // A segment or offset of no length has no direction to compare.
    if (length <= math::LENGTH_THRESHOLD || fromA <= math::LENGTH_THRESHOLD)
        return false;
    const float along = (b - a).dot(q - a) / length;
    // Written as a negation so that a NaN also answers false.
    if (!(tolerance <= along && along <= length))
        return false;
    // The ratio is the cosine of the angle at a, so the sideways slack grows with the distance
    // from a. With a (0, 0), b (4, 0) and tolerance 0.001, the point (2, 0.05) gives 0.9997 and
    // lies on the segment; (2, 0.1) gives 0.9988 and does not.
    return along / fromA > 1.0f - tolerance;
}

void Node::collectNeighbourControlPoints(std::vector<ControlPoint*>& out) const
{
    ControlPoint* own = controlPoint();
    // Appends the previous node's control point before the next one's, without filtering: if both
    // share one, it is added twice.
    for (const Node* neighbourNode : {prevNode(), nextNode()})
        if (neighbourNode && neighbourNode->controlPoint() != own)
            out.push_back(neighbourNode->controlPoint());
}

void Node::restoreSnapshot(const NodeSnapshot& snapshot)
{
    // No command is pushed here: the snapshot's values replace the current ones directly.
    mFlags = snapshot.flags;
    mAnchors[eNodeAnchorPrev]->restoreSnapshot(NodeAnchorSnapshot(snapshot.prevLeft, snapshot.prevRight));
    mAnchors[eNodeAnchorNext]->restoreSnapshot(NodeAnchorSnapshot(snapshot.nextLeft, snapshot.nextRight));
    setPositionWithoutCommand(snapshot.position);
}

void Node::save(proto::arch::Node& message) const
{
    // What is written here is read back in load, so a new field needs a line in both.
    Element::save(*message.mutable_super());
    position().toMessage(*message.mutable_position());
    mAnchors[eNodeAnchorPrev]->save(*message.mutable_prev_anchor());
    mAnchors[eNodeAnchorNext]->save(*message.mutable_next_anchor());
    message.set_flags(mFlags.value());
}

void Node::load(const proto::arch::Node& message)
{
    Element::load(message.super());
    // An absent anchor or position reads as an empty message, so no presence test is needed.
    mAnchors[eNodeAnchorPrev]->load(message.prev_anchor());
    mAnchors[eNodeAnchorNext]->load(message.next_anchor());
    math::Vector2<float> position;
    position.fromMessage(message.position());
    setPositionWithoutCommand(position);
    mFlags = util::Flags<ENodeFlag>(message.flags());
}
} // namespace arch
