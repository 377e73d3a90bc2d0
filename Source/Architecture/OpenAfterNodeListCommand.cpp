#include "Architecture/OpenAfterNodeListCommand.h"

#include "Architecture/ECommandKind.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"

namespace arch
{
OpenAfterNodeListCommand::OpenAfterNodeListCommand(NodeList* nodeList, Node* node, Storey* storey)
    : NodeListCommand(eCommandKindOpenAfterNodeList, nodeList->getId(), storey),
      mNodeId(node ? node->getId() : Id::INVALID)
{
}

void OpenAfterNodeListCommand::redo()
{
    utilities::UndoCommandGroup::redo();
    mChanged = false;
    NodeList* nodeList = findNodeList("redo");
    // Opening a chain "after" a node would cut it apart.
    if (!nodeList || !nodeList->closed())
        return;
    const Node* first = nodeList->firstNode();
    mFirstNodeId = first ? first->getId() : Id::INVALID;
    nodeList->openAfterWithoutCommand(findNode(mNodeId, "redo"));
    mChanged = true;
}

void OpenAfterNodeListCommand::undo()
{
    if (mChanged)
        if (NodeList* nodeList = findNodeList("undo"))
        {
            // The ring as it was, starting where it started (closing the
            // chain would start it after the node it was opened at, and
            // would leave a ring of one node open).
            nodeList->restoreRingWithoutCommand(findNode(mFirstNodeId, "undo"));
        }
    mChanged = false;
    utilities::UndoCommandGroup::undo();
}
} // namespace arch
