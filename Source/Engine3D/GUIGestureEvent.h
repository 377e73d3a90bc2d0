#pragma once

#include <cstdint>

namespace engine3D
{
// A pan, pinch or tap as the GUI layer hands it on: positions in pixels (the
// centroid of the touch points when there are several), the pointers down,
// and the buttons and modifiers of the press.
struct GUIGestureEvent
{
    // Bits of buttons.
    static constexpr int32_t kLeftButton = 1;
    static constexpr int32_t kRightButton = 2;
    static constexpr int32_t kMiddleButton = 4;
    // Bits of modifiers.
    static constexpr int32_t kControlModifier = 1;
    static constexpr int32_t kAltModifier = 2;
    static constexpr int32_t kShiftModifier = 4;

    int32_t x = 0;
    int32_t y = 0;
    // The position at the previous update of the gesture.
    int32_t previousX = 0;
    int32_t previousY = 0;
    int32_t pointerCount = 0;
    int32_t buttons = 0;
    int32_t modifiers = 0;
    // Pinches: the finger distance over the distance at the start.
    float scale = 1.0f;
};
} // namespace engine3D
