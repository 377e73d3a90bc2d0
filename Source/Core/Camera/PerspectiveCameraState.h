#pragma once

#include <cstdint>

namespace core
{
// How the 3D view is framed. The stable modes 0 to 4 are also the preset
// indices; the others are passages that end in a stable mode. The user
// interface knows 0 to 3, 5 to 7 and 10 to 12 by value; 4, 8 and 9 are used
// only inside the program.
enum PerspectiveCameraState : int32_t
{
    FreeCamera = 0,
    OrbitalCamera = 1,
    FPSCamera = 2, // first person
    Print3DPreview = 3,
    ThumbnailCamera = 4,
    TransitionToOrbital = 5,       // ends in OrbitalCamera
    TransitionToFPS = 6,           // ends in FPSCamera
    TransitionToFree = 7,          // ends in FreeCamera
    TransitionToOrbitalTarget = 8, // the orbit target glides to a picked point; ends in OrbitalCamera
    TransitionToFPSTarget = 9,     // the walker glides and turns to a picked point; ends in FPSCamera
    TransitionToPrint3DPreview = 10,
    TransitionPrint3DPreviewToPrint3DPreview = 11, // between two preview framings; ends in Print3DPreview
    TransitionPrint3DPreviewTo2D = 12,             // out of the preview; ends in OrbitalCamera
};
} // namespace core
