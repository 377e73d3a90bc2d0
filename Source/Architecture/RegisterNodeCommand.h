#pragma once

#include "Architecture/ControlPointNodeCommand.h"

namespace arch
{
// Attaches a node to a control point on redo, detaches it on undo.
class RegisterNodeCommand : public ControlPointNodeCommand
{
public:
    RegisterNodeCommand(ControlPoint* controlPoint, Node* node, Storey* storey)
        : ControlPointNodeCommand(controlPoint, node, storey, true)
    {
    }
};
} // namespace arch
