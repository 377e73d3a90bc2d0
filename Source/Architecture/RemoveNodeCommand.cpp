/*
 * Takes a node out of its list and later puts it back in the same place. Redo records the node's
 * neighbour just before unlinking it, and undo relies on that record, so a redo must come first.
 */
#include "Architecture/RemoveNodeCommand.h"

#include "Architecture/ECommandKind.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"

namespace arch
{
RemoveNodeCommand::RemoveNodeCommand(Id nodeListId, Id nodeId, Storey* storey)
    : NodeListCommand(eCommandKindRemoveNode, nodeListId, storey), mNodeId(nodeId)
{
}

void RemoveNodeCommand::redo()
{
    // The group's own commands run before the unlinking and are undone after the relinking, so
    // undo mirrors redo.
    utilities::UndoCommandGroup::redo();
    NodeList* nodeList = findNodeList("redo");
    Node* node = findNode(mNodeId, "redo");
    if (!nodeList || !node)
        return;
    // Both facts must be read before the removal changes the links.
    const Node* previous = node->prevNode();
    mPreviousNodeId = previous ? previous->getId() : Id::INVALID;
    mWasFirstOfRing = nodeList->closed() && nodeList->firstNode() == node;
    nodeList->removeNodeWithoutCommand(node);
}

void RemoveNodeCommand::undo()
{
    NodeList* nodeList = findNodeList("undo");
    Node* node = findNode(mNodeId, "undo");
    Node* previous = findNode(mPreviousNodeId, "undo");
    // A missing previous node is accepted only if none was recorded; one that was recorded but is
    // not found leaves the list as it is.
    if (nodeList && node && (previous || mPreviousNodeId == Id::INVALID))
    {
        nodeList->addNodeAfterWithoutCommand(node, previous);
        // A ring walks from the same node as before the removal.
        if (mWasFirstOfRing)
            nodeList->restartRingAtWithoutCommand(node);
    }
    utilities::UndoCommandGroup::undo();
}
} // namespace arch
