/*
 * Registers a node with a control point or unregisters it, with one apply() serving both
 * directions. The constructor keeps the ids, and apply() looks both elements up in the storey at
 * each run, reporting whichever is missing instead of acting.
 */
#include "Architecture/ControlPointNodeCommand.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/ECommandKind.h"
#include "Architecture/Node.h"
#include "Architecture/Storey.h"

#include <algorithm>
#include <vector>

namespace arch
{
ControlPointNodeCommand::ControlPointNodeCommand(ControlPoint* controlPoint, Node* node, Storey* storey,
                                                 bool attachOnRedo)
    : ElementCommand(eCommandKindNodeRegistration, controlPoint->getId(), storey->architecture()), mStorey(storey),
      mNodeId(node->getId()), mAttachOnRedo(attachOnRedo)
{
}

void ControlPointNodeCommand::apply(bool attach, const char* step)
{
    ControlPoint* controlPoint = mStorey->controlPoint(mElementId);
    Node* node = mStorey->node(mNodeId);
    if (!controlPoint)
        reportMissing(step);
    else if (!node)
        reportMissing(step, mNodeId);
    else if (attach && mAttachOnRedo)
        controlPoint->registerNode(node);
    else if (attach)
        controlPoint->registerNodeAt(node, mDetachedIndex);
    else
    {
        // The index has to be read before the node is removed: detaching b from {a, b, c} stores
        // 1, which the undo passes to registerNodeAt.
        const std::vector<Node*>& nodes = controlPoint->nodes();
        mDetachedIndex = static_cast<uint32_t>(std::find(nodes.begin(), nodes.end(), node) - nodes.begin());
        controlPoint->unregisterNode(node);
    }
}

void ControlPointNodeCommand::redo()
{
    utilities::UndoCommandGroup::redo();
    apply(mAttachOnRedo, "redo");
}

void ControlPointNodeCommand::undo()
{
    // Mirrors redo, where the base group runs first: here the own step is reversed before the
    // group's.
    apply(!mAttachOnRedo, "undo");
    utilities::UndoCommandGroup::undo();
}
} // namespace arch
