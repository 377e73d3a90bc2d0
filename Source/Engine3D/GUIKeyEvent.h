#pragma once

#include <cstdint>

namespace engine3D
{
// A key press or release (never an auto-repeated one): the Qt key code, the
// modifier flags (the bits of GUIGestureEvent) and whether a receiver took it.
struct GUIKeyEvent
{
    int32_t key = 0;
    int32_t modifiers = 0;
    bool accepted = false;
};
} // namespace engine3D
