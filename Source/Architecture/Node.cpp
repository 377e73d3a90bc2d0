#include "Architecture/Node.h"

#include "Architecture/Architecture.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/SetPropertyCommand.h"
#include "Architecture/Storey.h"
#include "Architecture/architecture.pb.h"
#include "Math/Constants.h"

namespace arch
{
Node::Node(Storey* storey, Id id, const math::Vector2<float>& position)
    : Element(storey, id), mPosition(this, position), mNodeList(this, nullptr), mControlPoint(this, nullptr),
      mAnchors{std::make_unique<NodeAnchor>(this, eNodeAnchorPrev), std::make_unique<NodeAnchor>(this, eNodeAnchorNext)},
      mVirtualGeometryToNextNode(this)
{
    mType = eElementTypeNode;
    mTypeMask |= 1u << eElementTypeNode;
}

Node::~Node()
{
    mAnchors[eNodeAnchorPrev].reset();
    mAnchors[eNodeAnchorNext].reset();
}

math::AABB3 Node::computeWorldAABB() const
{
    return math::AABB3();
}

ENodeAnchorSide Node::sideIndexOf(ENodeAnchor anchorIndex, const NodeAnchorSide* side) const
{
    return side == anchorSide(anchorIndex, eNodeAnchorSideLeft) ? eNodeAnchorSideLeft : eNodeAnchorSideRight;
}

Node* Node::neighbour(ENodeAnchor index) const
{
    const NodeAnchor* linked = mAnchors[index]->linkedAnchor();
    return linked ? linked->node() : nullptr;
}

void Node::setNeighbourWithoutCommand(ENodeAnchor index, Node* other)
{
    const ENodeAnchor opposite = index == eNodeAnchorPrev ? eNodeAnchorNext : eNodeAnchorPrev;
    mAnchors[index]->setLinkedAnchorWithoutCommand(other ? other->anchor(opposite) : nullptr);
}

void Node::setPosition(const math::Vector2<float>& position)
{
    if (position == mPosition.value())
        return;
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
    if (!prev || !next)
        return true;
    const math::Vector2<float>& here = position();
    const math::Vector2<float> in = (here - prev->position()).normalized(math::LENGTH_THRESHOLD);
    const math::Vector2<float> out = (next->position() - here).normalized(math::LENGTH_THRESHOLD);
    return in.dot(out) < 0.999f;
}

void Node::computeVirtualGeometryToNextNode(math::Vector2<float>* points) const
{
    const Node* next = nextNode();
    const math::Vector2<float>& start = position();
    math::Vector2<float> end = next->position();
    // A segment shorter than a millimetre still gets a direction.
    if ((end - start).squaredLength() < 1.0000001e-6f)
        end = start + math::Vector2<float>(0.001f, 0.001f);
    const math::Vector2<float> direction = (end - start).normalized(math::LENGTH_THRESHOLD);
    const math::Vector2<float> right(direction.y, -direction.x);
    const math::Vector2<float> left(-direction.y, direction.x);
    const NodeAnchor& out = *anchor(eNodeAnchorNext);
    const NodeAnchor& in = *next->anchor(eNodeAnchorPrev);
    points[0] = start;
    points[1] = start + right * out.side(eNodeAnchorSideRight)->thickness();
    points[2] = end + right * in.side(eNodeAnchorSideRight)->thickness();
    points[3] = end;
    points[4] = end + left * in.side(eNodeAnchorSideLeft)->thickness();
    points[5] = start + left * out.side(eNodeAnchorSideLeft)->thickness();
}

math::Vector2<float>* Node::virtualGeometryBuffer()
{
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
    if (Storey* owner = storey())
        owner->onNodeGeometryChanged(this);
    mLastIndexedVirtualGeometry = mVirtualGeometryToNextNode.cachedValue();
}

void Node::onVirtualGeometryToNextNodeDirtyChanged()
{
    if (Storey* owner = storey())
        owner->onNodeGeometryDirty(this);
}

void Node::collectNeighbourControlPoints(std::vector<ControlPoint*>& out) const
{
    ControlPoint* own = controlPoint();
    for (const Node* neighbourNode : {prevNode(), nextNode()})
        if (neighbourNode && neighbourNode->controlPoint() != own)
            out.push_back(neighbourNode->controlPoint());
}

void Node::restoreSnapshot(const NodeSnapshot& snapshot)
{
    mFlags = snapshot.flags;
    mAnchors[eNodeAnchorPrev]->restoreSnapshot(NodeAnchorSnapshot(snapshot.prevLeft, snapshot.prevRight));
    mAnchors[eNodeAnchorNext]->restoreSnapshot(NodeAnchorSnapshot(snapshot.nextLeft, snapshot.nextRight));
    setPositionWithoutCommand(snapshot.position);
}

void Node::save(proto::arch::Node& message) const
{
    Element::save(*message.mutable_super());
    position().toMessage(*message.mutable_position());
    mAnchors[eNodeAnchorPrev]->save(*message.mutable_prev_anchor());
    mAnchors[eNodeAnchorNext]->save(*message.mutable_next_anchor());
    message.set_flags(mFlags.value());
}

void Node::load(const proto::arch::Node& message)
{
    Element::load(message.super());
    mAnchors[eNodeAnchorPrev]->load(message.prev_anchor());
    mAnchors[eNodeAnchorNext]->load(message.next_anchor());
    math::Vector2<float> position;
    position.fromMessage(message.position());
    setPositionWithoutCommand(position);
    mFlags = util::Flags<ENodeFlag>(message.flags());
}
} // namespace arch
