/*
 * Undoable linking of a node into a node list: both directions look up the list and nodes again by
 * id, and change nothing when the list or the node is not found.
 */
#include "Architecture/AddNodeAfterCommand.h"

#include "Architecture/ECommandKind.h"
#include "Architecture/NodeList.h"

namespace arch
{
AddNodeAfterCommand::AddNodeAfterCommand(Id nodeListId, Id nodeId, Id previousNodeId, Storey* storey)
    : NodeListCommand(eCommandKindNodeRegistration, nodeListId, storey), mNodeId(nodeId),
      mPreviousNodeId(previousNodeId)
{
}

void AddNodeAfterCommand::redo()
{
    // The group's own redo comes before the link; undo() mirrors this, unlinking first and running
    // the group's undo last.
    utilities::UndoCommandGroup::redo();
    NodeList* nodeList = findNodeList("redo");
    Node* node = findNode(mNodeId, "redo");
    Node* previous = findNode(mPreviousNodeId, "redo");
    // A previous node that is gone must not turn into an insertion at the front.
    if (nodeList && node && (previous || mPreviousNodeId == Id::INVALID))
        nodeList->addNodeAfterWithoutCommand(node, previous);
}

void AddNodeAfterCommand::undo()
{
    NodeList* nodeList = findNodeList("undo");
    Node* node = findNode(mNodeId, "undo");
    if (nodeList && node)
        nodeList->removeNodeWithoutCommand(node);
    utilities::UndoCommandGroup::undo();
}
} // namespace arch
