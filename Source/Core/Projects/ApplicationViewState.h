#pragma once

namespace core
{
// What a measuring pass over the scene puts aside and gives back: the
// application's edition-mode state, the camera manager's perspective camera
// state and the application's visitor-mode flag, in this order.
struct ApplicationViewState
{
    int editionModeState = 0;
    int perspectiveCameraState = 0;
    bool isInVisitorMode = false;
};

// Records the view state, then puts the application in the 3D edition mode
// (set directly, without a passage) with the first-person camera and runs
// one application update of no time, so that every 3D face is built.
// Without an application or a camera manager the missing part is skipped.
void saveApplicationViewState(ApplicationViewState& saved);
// Sets the recorded edition mode, perspective camera state and visitor mode
// back, then runs one application update of no time.
void restoreApplicationViewState(const ApplicationViewState& saved);
} // namespace core
