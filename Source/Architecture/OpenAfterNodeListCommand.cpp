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
            nodeList->closeWithoutCommand();
            // Closing links the chain's ends; without this the ring would
            // start after the node it was opened at, and save differently.
            nodeList->restartRingAtWithoutCommand(findNode(mFirstNodeId, "undo"));
        }
    mChanged = false;
    utilities::UndoCommandGroup::undo();
}
} // namespace arch
