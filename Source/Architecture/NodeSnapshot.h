#pragma once

#include "Architecture/ENodeAnchor.h"
#include "Architecture/ElementSnapshot.h"
#include "Math/Vector2.h"
#include "Utilities/Flags.h"

#include <string>

namespace arch
{
class Node;
class NodeAnchor;
class NodeAnchorSide;

// The wall data of one side of a node anchor.
struct NodeAnchorSideSnapshot
{
    float thickness = 0.0f;
    float height = 0.0f;
    bool visible = true;
    bool forTerrain = false;
    std::string material;

    NodeAnchorSideSnapshot() = default;
    explicit NodeAnchorSideSnapshot(const NodeAnchorSide& side);
};

// Both sides of a node anchor.
struct NodeAnchorSnapshot
{
    NodeAnchorSideSnapshot left;
    NodeAnchorSideSnapshot right;

    NodeAnchorSnapshot() = default;
    NodeAnchorSnapshot(const NodeAnchorSideSnapshot& leftSide, const NodeAnchorSideSnapshot& rightSide)
        : left(leftSide), right(rightSide)
    {
    }
    explicit NodeAnchorSnapshot(const NodeAnchor& anchor);
};

// What a node is built from: its position, its four wall sides, its flags
// and the control point it belongs to (invalid when none).
struct NodeSnapshot : ElementSnapshot
{
    math::Vector2<float> position{0.0f, 0.0f};
    NodeAnchorSideSnapshot nextLeft;
    NodeAnchorSideSnapshot nextRight;
    NodeAnchorSideSnapshot prevLeft;
    NodeAnchorSideSnapshot prevRight;
    util::Flags<ENodeFlag> flags;
    Id controlPointId;

    NodeSnapshot() : ElementSnapshot(eElementTypeNode) {}
    explicit NodeSnapshot(const Node& node);

    // The side record of the key.
    const NodeAnchorSideSnapshot& side(ENodeAnchor anchor, ENodeAnchorSide side) const;
};
} // namespace arch
