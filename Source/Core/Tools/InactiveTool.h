#pragma once

#include "Core/Tools/Tool.h"

namespace core
{
// The tool that takes nothing: while it is current every event goes to the
// camera and nothing in the model can be edited.
class InactiveTool : public Tool
{
public:
    InactiveTool();
    ~InactiveTool() override;

    void finish() override;
};
} // namespace core
