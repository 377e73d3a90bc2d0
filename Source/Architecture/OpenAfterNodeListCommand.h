#pragma once

#include "Architecture/NodeListCommand.h"

namespace arch
{
// Opens a ring after a node on redo and closes it again on undo, walked
// from the node that was its first. An open list is left alone, and its
// undo then closes nothing.
class OpenAfterNodeListCommand : public NodeListCommand
{
public:
    OpenAfterNodeListCommand(NodeList* nodeList, Node* node, Storey* storey);

    void redo() override;
    void undo() override;

private:
    Id mNodeId;
    // The ring's first node when it was opened.
    Id mFirstNodeId;
    bool mChanged = false;
};
} // namespace arch
