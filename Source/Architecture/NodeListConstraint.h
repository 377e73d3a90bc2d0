#pragma once

#include <functional>
#include <vector>

namespace arch
{
class NodeList;

// The closed node list that carries a node list (the innermost one that
// contains it), or null when none does. Compared by the pointer.
struct NodeListConstraint
{
    NodeList* nodeList = nullptr;

    bool operator==(const NodeListConstraint& other) const { return nodeList == other.nodeList; }
    bool operator!=(const NodeListConstraint& other) const { return nodeList != other.nodeList; }

    // Reduces a set of containing lists to the innermost one: while more
    // than one is left, the first whose own constraint (given by
    // constraintOf) is not in the set is removed. A scan that removes
    // nothing means every member is carried by another (a cycle): then no
    // list carries and the result is null. Null for an empty set.
    static NodeList* innermost(std::vector<NodeList*> set,
                               const std::function<NodeList*(NodeList*)>& constraintOf);
};
} // namespace arch
