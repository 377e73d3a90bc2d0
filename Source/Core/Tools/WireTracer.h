#pragma once

#include "Core/Tools/Tool.h"
#include "Math/Vector3.h"

namespace arch
{
class Storey;
class Wire;
} // namespace arch

namespace utilities
{
class UndoCommandGroup;
}

namespace core
{
// Draws one electrical wire, a straight segment on the ground, per drag with
// the left button or one finger. The wire is built, in its own command group,
// once the drag is longer than the snap distance allows, and selected; its
// ends snap onto the ends of the storey's other wires. A wire that leaves an
// element of the storey invalid is taken back whole at the end of the drag.
// The tool stays current, so several wires can be drawn in a row; a tap
// returns to the selection tool.
class WireTracer : public Tool
{
public:
    WireTracer();
    // Cancels a drawing under way.
    ~WireTracer() override;
    WireTracer(const WireTracer&) = delete;
    WireTracer& operator=(const WireTracer&) = delete;

    // Takes back the drawing under way, if any: its group is cancelled, the
    // storey's validity frame ends, and the next drag starts clean.
    void finish() override;
    bool tapped(engine3D::GUIGestureEvent* event) override;
    bool panBegan(engine3D::GUILocatedEvent* event) override;
    bool panUpdated(engine3D::GUILocatedEvent* event) override;
    bool panEnded(engine3D::GUILocatedEvent* event) override;

    // The storey of the drag under way; null when idle.
    arch::Storey* storey() const { return mStorey; }
    // The wire of the drag under way; null before it is built.
    arch::Wire* wire() const { return mWire; }
    const math::Vector3<float>& startPoint() const { return mStartPoint; }

private:
    // Cancels the open group (the wire goes with it).
    void cancelWire();

    arch::Storey* mStorey = nullptr;
    math::Vector3<float> mStartPoint{0.0f, 0.0f, 0.0f};
    utilities::UndoCommandGroup* mCommandGroup = nullptr;
    arch::Wire* mWire = nullptr;
};
} // namespace core
