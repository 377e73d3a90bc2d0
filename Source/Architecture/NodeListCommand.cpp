/*
 * Looks ids up in the storey on each call; a failed lookup goes to reportMissing and yields null,
 * which callers must test.
 */
#include "Architecture/NodeListCommand.h"

#include "Architecture/Storey.h"

namespace arch
{
NodeListCommand::NodeListCommand(int32_t kind, Id nodeListId, Storey* storey)
    : ElementCommand(kind, nodeListId, storey->architecture()), mStorey(storey)
{
}

NodeList* NodeListCommand::findNodeList(const char* step) const
{
    NodeList* nodeList = mStorey->nodeList(mElementId);
    if (!nodeList)
        reportMissing(step);
    return nodeList;
}

Node* NodeListCommand::findNode(Id id, const char* step) const
{
    // Callers cannot tell this null from a failed lookup's unless they check the id.
    if (id == Id::INVALID)
        return nullptr;
    Node* node = mStorey->node(id);
    if (!node)
        reportMissing(step, id);
    return node;
}
} // namespace arch
