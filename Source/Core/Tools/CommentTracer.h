#pragma once

#include "Core/Tools/Tool.h"

namespace core
{
// Places one comment where the user taps, in its own command group, selects
// it and returns to the selection tool. It has nothing under way between
// taps.
class CommentTracer : public Tool
{
public:
    CommentTracer();
    ~CommentTracer() override;

    void finish() override;
    bool tapped(engine3D::GUIGestureEvent* event) override;
};
} // namespace core
