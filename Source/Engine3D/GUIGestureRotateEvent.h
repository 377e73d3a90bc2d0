#pragma once

#include "Engine3D/GUILocatedEvent.h"

namespace engine3D
{
// A step (type 11) or the end (type 12) of a native two-finger rotate
// gesture: value is twice the angle turned since the previous step.
class GUIGestureRotateEvent : public GUILocatedEvent
{
public:
    GUIGestureRotateEvent(int32_t type, int32_t buttons, int32_t modifiers, int32_t orientation, int32_t value,
                          const math::Vector2<int32_t>& position);
    GUIGestureRotateEvent(const GUIGestureRotateEvent&) = default;
    ~GUIGestureRotateEvent() override;

    // Both copies keep the type, so a copied end still ends the gesture.
    std::unique_ptr<GUIEvent> clone() const override;
    std::unique_ptr<GUILocatedEvent> cloneAt(const math::Vector2<int32_t>& position) const override;

    // Always 0 as the layer builds it (GUIEvent::buttons answers 0 too).
    int32_t heldButtons() const { return mButtons; }
    int32_t orientation() const { return mOrientation; }
    int32_t value() const { return mValue; }

private:
    int32_t mButtons;
    int32_t mOrientation;
    int32_t mValue;
};
} // namespace engine3D
