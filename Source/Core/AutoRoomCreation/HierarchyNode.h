#pragma once

#include <vector>

namespace AutoRoomCreation
{
struct GraphNode;

// One visit of the depth-first walk: the graph node reached and the visit it
// was reached from. The walk deletes the visits it creates once their
// subtrees are done, so `children` only stays valid while the walk runs
// below its owner.
struct HierarchyNode
{
    // Not owned.
    GraphNode* graphNode = nullptr;
    // Null for the root.
    HierarchyNode* parent = nullptr;
    // The graph node's neighbours that were not on the current chain, in
    // neighbour order.
    std::vector<HierarchyNode*> children;
};
} // namespace AutoRoomCreation
