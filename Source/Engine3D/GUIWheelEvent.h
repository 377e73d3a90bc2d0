#pragma once

#include "Engine3D/GUILocatedEvent.h"

namespace engine3D
{
// A mouse-wheel turn (120 per notch); a native zoom gesture arrives as 200
// times its zoom amount.
class GUIWheelEvent : public GUILocatedEvent
{
public:
    GUIWheelEvent(int32_t type, int32_t buttons, int32_t modifiers, int32_t orientation, int32_t delta,
                  const math::Vector2<int32_t>& position);
    GUIWheelEvent(const GUIWheelEvent&) = default;
    ~GUIWheelEvent() override;

    // clone gives a wheel turn whatever the type; cloneAt keeps the type.
    std::unique_ptr<GUIEvent> clone() const override;
    std::unique_ptr<GUILocatedEvent> cloneAt(const math::Vector2<int32_t>& position) const override;

    // The button bits held while the wheel turned (GUIEvent::buttons answers
    // 0 for a wheel event).
    int32_t heldButtons() const { return mButtons; }
    int32_t orientation() const { return mOrientation; }
    int32_t delta() const { return mDelta; }

private:
    int32_t mButtons;
    int32_t mOrientation;
    int32_t mDelta;
};
} // namespace engine3D
