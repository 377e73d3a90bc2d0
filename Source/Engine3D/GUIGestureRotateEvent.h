#pragma once

#include <cstdint>

namespace engine3D
{
// The two-finger rotate gesture: how far it turned since its last update.
struct GUIGestureRotateEvent
{
    int32_t rotation = 0;
};
} // namespace engine3D
