/*
 * Spreads each wall setting of one end of a segment over the two sides that store it, so the
 * anchor itself keeps only its index, its node and its link. The undoable setters go through the
 * sides' own setters, left before right, and each side pushes its own commands. The WithoutCommand
 * setters and load write straight into the sides.
 */
#include "Architecture/NodeAnchor.h"

#include "Architecture/Node.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/architecture.pb.h"

namespace arch
{
NodeAnchor::NodeAnchor(Node* node, ENodeAnchor index)
    : mIndex(index), mNode(this, node), mLinkedAnchor(this, nullptr),
      mSides{std::make_unique<NodeAnchorSide>(this, eNodeAnchorSideLeft),
             std::make_unique<NodeAnchorSide>(this, eNodeAnchorSideRight)}
{
}

NodeAnchor::~NodeAnchor()
{
    // Resets the left side first; implicit destruction of the array would start with the right
    // one.
    mSides[eNodeAnchorSideLeft].reset();
    mSides[eNodeAnchorSideRight].reset();
}

void NodeAnchor::walls(std::vector<Wall*>& out) const
{
    // The index decides the direction: the next anchor's segment runs to the next node, the other
    // one's to the previous node.
    if (mIndex == eNodeAnchorNext)
        node()->collectWallsToNextNode(out, false);
    else
        node()->collectWallsToPrevNode(out, false);
}

void NodeAnchor::setHeight(float height)
{
    side(eNodeAnchorSideLeft)->setHeight(height);
    side(eNodeAnchorSideRight)->setHeight(height);
}

void NodeAnchor::setThickness(float thickness)
{
    // A wall of 0.3 gives 0.15 per side, whereas setSidesThicknessWithoutCommand(0.3) gives each
    // side the full 0.3.
    setThicknesses(thickness * 0.5f, thickness * 0.5f);
}

void NodeAnchor::setThicknesses(float left, float right)
{
    side(eNodeAnchorSideLeft)->setThickness(left);
    side(eNodeAnchorSideRight)->setThickness(right);
}

void NodeAnchor::setVisible(bool visible)
{
    setSidesVisible(visible, visible);
}

void NodeAnchor::setSidesVisible(bool left, bool right)
{
    side(eNodeAnchorSideLeft)->setVisible(left);
    side(eNodeAnchorSideRight)->setVisible(right);
}

void NodeAnchor::restoreSnapshot(const NodeAnchorSnapshot& snapshot)
{
    side(eNodeAnchorSideLeft)->restoreSnapshot(snapshot.left);
    side(eNodeAnchorSideRight)->restoreSnapshot(snapshot.right);
}

void NodeAnchor::copyFrom(const NodeAnchor& other)
{
    // Left goes to left and right to right, without mirroring; the link stays as it is.
    side(eNodeAnchorSideLeft)->copyFrom(*other.side(eNodeAnchorSideLeft));
    side(eNodeAnchorSideRight)->copyFrom(*other.side(eNodeAnchorSideRight));
}

void NodeAnchor::setSidesThicknessWithoutCommand(float thickness)
{
    side(eNodeAnchorSideLeft)->setThicknessWithoutCommand(thickness);
    side(eNodeAnchorSideRight)->setThicknessWithoutCommand(thickness);
}

void NodeAnchor::setVisibleWithoutCommand(bool visible)
{
    side(eNodeAnchorSideLeft)->setVisibleWithoutCommand(visible);
    side(eNodeAnchorSideRight)->setVisibleWithoutCommand(visible);
}

void NodeAnchor::save(proto::arch::NodeAnchor& message) const
{
    side(eNodeAnchorSideLeft)->save(*message.mutable_left_side());
    side(eNodeAnchorSideRight)->save(*message.mutable_right_side());
}

void NodeAnchor::load(const proto::arch::NodeAnchor& message)
{
    // A side absent from the message reads as a default message, so that side keeps its
    // visibility.
    side(eNodeAnchorSideLeft)->load(message.left_side());
    side(eNodeAnchorSideRight)->load(message.right_side());
}
} // namespace arch
