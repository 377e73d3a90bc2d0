#pragma once

#include "Architecture/ElementCommand.h"

#include <cstdint>

namespace arch
{
class Node;
class NodeList;
class Storey;

// Base of the commands that edit the links of a node list: they find the
// list and its nodes again by id in the storey at every run.
class NodeListCommand : public ElementCommand
{
protected:
    NodeListCommand(int32_t kind, Id nodeListId, Storey* storey);

    // The list, or null with an ERROR naming the step.
    NodeList* findNodeList(const char* step) const;
    // The node of a valid id, or null with an ERROR naming the step. The
    // invalid id gives null silently: it stands for "no node".
    Node* findNode(Id id, const char* step) const;

    Storey* mStorey;
};
} // namespace arch
