#pragma once

#include <cstdint>
#include <utility>

namespace arch
{
// Which anchor of a node: the one facing the previous node or the next one.
enum ENodeAnchor : int32_t
{
    eNodeAnchorPrev = 0,
    eNodeAnchorNext = 1,
};

// Which side of an anchor, along the direction of the node list.
enum ENodeAnchorSide : int32_t
{
    eNodeAnchorSideLeft = 0,
    eNodeAnchorSideRight = 1,
};

enum ENodeFlag : int32_t
{
    // The user shaped the node's walls; a control point holding such a node
    // does not dissolve.
    eNodeFlagCustomized = 1,
};

// "eNodeAnchorSideLeft", "eNodeAnchorSideRight": the sides' names in surface
// ids and wherever a side is named.
extern const char* const NODE_ANCHOR_SIDE_NAMES[2];

// A wall side of a node: which anchor, which side.
using NodeAnchorSideKey = std::pair<ENodeAnchor, ENodeAnchorSide>;
} // namespace arch
