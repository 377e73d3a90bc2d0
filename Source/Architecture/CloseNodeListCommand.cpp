/*
 * Redo closes a node list and records whether that had an effect; undo uses the record to open the
 * list again. The list and its last node are looked up by id at each step, not held as pointers.
 */
#include "Architecture/CloseNodeListCommand.h"

#include "Architecture/ECommandKind.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"

namespace arch
{
CloseNodeListCommand::CloseNodeListCommand(NodeList* nodeList, Storey* storey)
    : NodeListCommand(eCommandKindCloseNodeList, nodeList->getId(), storey)
{
}

void CloseNodeListCommand::redo()
{
    utilities::UndoCommandGroup::redo();
    NodeList* nodeList = findNodeList("redo");
    if (!nodeList)
        return;
    Node* last = nodeList->lastNode();
    const bool wasClosed = nodeList->closed();
    // Must be read before closing, which may change the last node.
    mLastNodeId = last ? last->getId() : Id::INVALID;
    nodeList->closeWithoutCommand();
    mChanged = wasClosed != nodeList->closed() || last != nodeList->lastNode();
}

// Runs in the reverse order of redo(): the list is opened first, then the group's commands are
// undone.
void CloseNodeListCommand::undo()
{
    if (mChanged)
        if (NodeList* nodeList = findNodeList("undo"))
            nodeList->openAfterWithoutCommand(findNode(mLastNodeId, "undo"));
    mLastNodeId = Id::INVALID;
    mChanged = false;
    utilities::UndoCommandGroup::undo();
}
} // namespace arch
