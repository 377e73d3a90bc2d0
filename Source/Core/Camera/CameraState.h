#pragma once

#include <cstdint>

namespace core
{
// What the camera manager shows: the plan, the 3D view, or an animated
// passage that ends in one of them.
enum CameraState : int32_t
{
    CameraState2D = 0,               // orthographic, above the plan looking down
    CameraState3D = 1,               // perspective, transform of the perspective mode
    CameraStateMove2D = 2,           // the 2D target glides; ends in CameraState2D
    CameraStateTransition3DTo2D = 3, // ends in CameraState2D
    CameraStateTransition2DTo3D = 4, // ends in CameraState3D
};
} // namespace core
