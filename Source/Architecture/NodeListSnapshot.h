#pragma once

#include "Architecture/ElementSnapshot.h"

namespace arch
{
class NodeList;

// What a node list is built from: its identity and whether it is a ring.
struct NodeListSnapshot : ElementSnapshot
{
    bool closed = false;

    NodeListSnapshot() : ElementSnapshot(eElementTypeNodeList) {}
    explicit NodeListSnapshot(const NodeList& nodeList);
};
} // namespace arch
