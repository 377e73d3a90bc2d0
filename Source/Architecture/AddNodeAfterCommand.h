#pragma once

#include "Architecture/NodeListCommand.h"

namespace arch
{
// Links a node into a list after a previous node (the invalid id: at the
// front) on redo, and out again on undo.
class AddNodeAfterCommand : public NodeListCommand
{
public:
    AddNodeAfterCommand(Id nodeListId, Id nodeId, Id previousNodeId, Storey* storey);

    void redo() override;
    void undo() override;

private:
    Id mNodeId;
    Id mPreviousNodeId;
};
} // namespace arch
