#pragma once

#include "Architecture/NodeListCommand.h"

namespace arch
{
// Unlinks a node from a list on redo, remembering the node before it at
// that moment, and links it back after that node on undo (first again when
// it was the first node of a ring).
class RemoveNodeCommand : public NodeListCommand
{
public:
    RemoveNodeCommand(Id nodeListId, Id nodeId, Storey* storey);

    void redo() override;
    void undo() override;

private:
    Id mNodeId;
    Id mPreviousNodeId;
    bool mWasFirstOfRing = false;
};
} // namespace arch
