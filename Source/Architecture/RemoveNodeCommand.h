#pragma once

#include "Architecture/NodeListCommand.h"

namespace arch
{
// Unlinks a node from a list on redo, remembering the node before it at
// that moment, and links it back after that node on undo.
class RemoveNodeCommand : public NodeListCommand
{
public:
    RemoveNodeCommand(Id nodeListId, Id nodeId, Storey* storey);

    void redo() override;
    void undo() override;

private:
    Id mNodeId;
    Id mPreviousNodeId;
};
} // namespace arch
