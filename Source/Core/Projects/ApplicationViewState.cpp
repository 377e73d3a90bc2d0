#include "Core/Projects/ApplicationViewState.h"

#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"

namespace core
{
void saveApplicationViewState(ApplicationViewState& saved)
{
    Application* application = Application::instance();
    CameraManager* cameras = CameraManager::instance();
    if (application)
    {
        saved.editionModeState = application->getEditionModeState();
        saved.isInVisitorMode = application->isInVisitorMode();
    }
    if (cameras)
    {
        saved.perspectiveCameraState = cameras->getPerspectiveCameraState();
        saved.cameraPosition = cameras->getPosition();
        saved.cameraTransform = cameras->getCameraTransform();
    }
    // The property stores, marks its dependents and tells the application
    // only when the value differs: no passage is started.
    if (application)
        application->setEditionModeState(eEditionModeState3D);
    if (cameras)
        cameras->setPerspectiveCameraState(FPSCamera);
    if (application)
        application->update(0.0f);
}

void restoreApplicationViewState(const ApplicationViewState& saved)
{
    Application* application = Application::instance();
    CameraManager* cameras = CameraManager::instance();
    if (application)
        application->setEditionModeState(static_cast<EEditionModeState>(saved.editionModeState));
    if (cameras)
    {
        cameras->setPerspectiveCameraState(static_cast<PerspectiveCameraState>(saved.perspectiveCameraState));
        // Without these the measuring would leave the camera at the walker's
        // eye height, in the view and in the next save.
        cameras->setPosition(saved.cameraPosition);
        cameras->setCameraTransform(saved.cameraTransform);
    }
    // The visitor flag is set back too: the updates in between run every
    // listener, and any of them may have changed it.
    if (application)
    {
        application->setIsInVisitorMode(saved.isInVisitorMode);
        application->update(0.0f);
    }
}
} // namespace core
