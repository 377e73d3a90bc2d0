#pragma once

#include "Architecture/ControlPointNodeCommand.h"

namespace arch
{
// Detaches a node from a control point on redo, attaches it again on undo.
class UnregisterNodeCommand : public ControlPointNodeCommand
{
public:
    UnregisterNodeCommand(ControlPoint* controlPoint, Node* node, Storey* storey)
        : ControlPointNodeCommand(controlPoint, node, storey, false)
    {
    }
};
} // namespace arch
