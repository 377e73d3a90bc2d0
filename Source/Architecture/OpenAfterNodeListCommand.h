#pragma once

#include "Architecture/NodeListCommand.h"

namespace arch
{
// Opens a ring after a node on redo and closes it again on undo. An open
// list is left alone, and its undo then closes nothing.
class OpenAfterNodeListCommand : public NodeListCommand
{
public:
    OpenAfterNodeListCommand(NodeList* nodeList, Node* node, Storey* storey);

    void redo() override;
    void undo() override;

private:
    Id mNodeId;
    bool mChanged = false;
};
} // namespace arch
