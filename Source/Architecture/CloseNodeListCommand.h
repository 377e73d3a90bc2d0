#pragma once

#include "Architecture/NodeListCommand.h"

namespace arch
{
// Closes a list into a ring on redo; undo opens it after the node that was
// last before closing, and only when the redo changed the list.
class CloseNodeListCommand : public NodeListCommand
{
public:
    CloseNodeListCommand(NodeList* nodeList, Storey* storey);

    void redo() override;
    void undo() override;

private:
    Id mLastNodeId;
    // Closing a ring, or a list of one node, changes nothing: undoing it must
    // not open anything.
    bool mChanged = false;
};
} // namespace arch
