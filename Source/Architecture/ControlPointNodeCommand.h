#pragma once

#include "Architecture/ElementCommand.h"

#include <cstdint>

namespace arch
{
class ControlPoint;
class Node;
class Storey;

// Attaches a node to a control point, or detaches it, on redo, and the
// reverse on undo; both are found again by id at every run.
class ControlPointNodeCommand : public ElementCommand
{
public:
    void redo() override;
    void undo() override;

protected:
    ControlPointNodeCommand(ControlPoint* controlPoint, Node* node, Storey* storey, bool attachOnRedo);

private:
    void apply(bool attach, const char* step);

    Storey* mStorey;
    Id mNodeId;
    bool mAttachOnRedo;
    // Where the node stood among the control point's nodes when it was
    // detached; attaching it again puts it back there.
    uint32_t mDetachedIndex = 0;
};
} // namespace arch
