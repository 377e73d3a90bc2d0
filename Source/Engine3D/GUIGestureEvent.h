#pragma once

#include "Engine3D/GUILocatedEvent.h"

namespace engine3D
{
// A tap, pan or pinch: the whole state of the gesture recogniser, handed to
// its listeners and copied by nobody. Positions are component-local pixels;
// the position is the gesture's current one (the centroid of the pointers,
// or where a tap was released).
class GUIGestureEvent : public GUILocatedEvent
{
public:
    // Type 17, no modifiers, at (0, 0).
    GUIGestureEvent();
    ~GUIGestureEvent() override;

    // Both null: the recogniser's state is not to be copied or dispatched.
    std::unique_ptr<GUIEvent> clone() const override;
    std::unique_ptr<GUILocatedEvent> cloneAt(const math::Vector2<int32_t>& position) const override;
    const GUIGestureEvent* asGestureEvent() const override;

    // The position before the latest analysis.
    const math::Vector2<int32_t>& previousPosition() const { return mPreviousPosition; }
    // Pointers down in this gesture (1 for the mouse); 0 between gestures.
    int32_t pointerCount() const { return mPointerCount; }
    // Mouse button bits of the last press; 0 after a release.
    int32_t buttons() const { return mButtons; }
    // Pinches: the pointers' distance over the distance at the start.
    float scale() const { return mScale; }

    void setPosition(const math::Vector2<int32_t>& position) { mPosition = position; }
    void setModifiers(int32_t modifiers) { mModifiers = modifiers; }
    void setPreviousPosition(const math::Vector2<int32_t>& position) { mPreviousPosition = position; }
    void setPointerCount(int32_t count) { mPointerCount = count; }
    void setButtons(int32_t buttons) { mButtons = buttons; }
    void setScale(float scale) { mScale = scale; }

private:
    math::Vector2<int32_t> mPreviousPosition{0, 0};
    int32_t mPointerCount = 0;
    int32_t mButtons = 0;
    float mScale = 1.0f;
};
} // namespace engine3D
