#pragma once

#include <QObject>

// The 3D camera's states as QML reads them (PerspectiveCameraState.FPSCamera,
// the walk).
class PerspectiveCameraStateWrapper : public QObject
{
    Q_OBJECT

public:
    enum PerspectiveCameraState
    {
        FreeCamera = 0,
        OrbitalCamera = 1,
        FPSCamera = 2,
        Print3DPreview = 3,
        TransitionToOrbital = 5,
        TransitionToFPS = 6,
        TransitionToFree = 7,
        TransitionToPrint3DPreview = 10,
        TransitionPrint3DPreviewToPrint3DPreview = 11,
        TransitionPrint3DPreviewTo2D = 12
    };
    Q_ENUM(PerspectiveCameraState)

    // Registers the element "PerspectiveCameraState" of the module "PerspectiveCameraState" 1.0.
    static void registerQmlType();
};
