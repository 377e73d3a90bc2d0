#pragma once

#include "Architecture/ENodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Utilities/BasicProperty.h"

#include <memory>
#include <vector>

namespace proto
{
namespace arch
{
class NodeAnchor;
}
} // namespace proto

namespace arch
{
class Node;
class Wall;
struct NodeAnchorSnapshot;

// The end of a segment at a node: linked to the opposite anchor of the
// neighbour node, and carrying the left and right wall sides.
class NodeAnchor
{
public:
    NodeAnchor(Node* node, ENodeAnchor index);
    ~NodeAnchor();
    NodeAnchor(const NodeAnchor&) = delete;
    NodeAnchor& operator=(const NodeAnchor&) = delete;

    ENodeAnchor index() const { return mIndex; }
    Node* node() const { return mNode.get(); }
    // The neighbour's opposite anchor; null at an open end.
    NodeAnchor* linkedAnchor() const { return mLinkedAnchor.get(); }
    void setLinkedAnchorWithoutCommand(NodeAnchor* anchor) { mLinkedAnchor.set(anchor); }

    NodeAnchorSide* side(ENodeAnchorSide index) { return mSides[index].get(); }
    const NodeAnchorSide* side(ENodeAnchorSide index) const { return mSides[index].get(); }
    // The left side's height and visibility.
    float height() const { return side(eNodeAnchorSideLeft)->height(); }
    bool isVisible() const { return side(eNodeAnchorSideLeft)->isVisible(); }
    // Appends the chunks along this anchor's segment whose band overlaps it.
    void walls(std::vector<Wall*>& out) const;

    // Undoable, through the sides' setters.
    void setHeight(float height);
    // A wall of thickness t: t / 2 on each side.
    void setThickness(float thickness);
    void setThicknesses(float left, float right);
    void setVisible(bool visible);
    void setSidesVisible(bool left, bool right);
    void restoreSnapshot(const NodeAnchorSnapshot& snapshot);
    void copyFrom(const NodeAnchor& other);

    // Direct: the value itself on both sides (not halved).
    void setSidesThicknessWithoutCommand(float thickness);
    void setVisibleWithoutCommand(bool visible);

    void save(proto::arch::NodeAnchor& message) const;
    void load(const proto::arch::NodeAnchor& message);

protected:
    void emptySlot() {}

private:
    ENodeAnchor mIndex;
    utilities::BasicProperty<Node*, NodeAnchor, &NodeAnchor::emptySlot> mNode;
    utilities::BasicProperty<NodeAnchor*, NodeAnchor, &NodeAnchor::emptySlot> mLinkedAnchor;
    std::unique_ptr<NodeAnchorSide> mSides[2];
};
} // namespace arch
