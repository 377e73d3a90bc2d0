#pragma once

#include "Math/Transform3.h"
#include "Math/Vector3.h"

namespace core
{
// What a measuring pass over the scene puts aside and gives back: the
// application's edition-mode state, the camera manager's perspective camera
// state and the application's visitor-mode flag, in this order; then where
// the camera stood, which the first-person camera's update moves to eye
// height and a save would write.
struct ApplicationViewState
{
    int editionModeState = 0;
    int perspectiveCameraState = 0;
    bool isInVisitorMode = false;
    math::Vector3<float> cameraPosition{0.0f, 0.0f, 0.0f};
    math::Transform3 cameraTransform;
};

// Records the view state, then puts the application in the 3D edition mode
// (set directly, without a passage) with the first-person camera and runs
// one application update of no time, so that every 3D face is built.
// Without an application or a camera manager the missing part is skipped.
void saveApplicationViewState(ApplicationViewState& saved);
// Sets the recorded edition mode, perspective camera state, camera position
// and transform and visitor mode back, then runs one application update of
// no time.
void restoreApplicationViewState(const ApplicationViewState& saved);
} // namespace core
