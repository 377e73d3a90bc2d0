#pragma once

#include <cstdint>

namespace engine3D
{
// A mouse-wheel turn (120 per notch); native zoom gestures arrive as scaled deltas.
struct GUIWheelEvent
{
    int32_t delta = 0;
};
} // namespace engine3D
