/*
 * Supplies empty bodies for the listener's callbacks, so a derived listener overrides just those
 * it needs and ignores the rest.
 */
#include "Core/Camera/CameraManagerListener.h"

namespace core
{
void CameraManagerListener::onOrthoZoomChanged(float /*factor*/) {}

void CameraManagerListener::onCameraMoved(const math::Transform3& /*transform*/) {}

void CameraManagerListener::onTransitingChanged(CameraManager* /*manager*/, bool /*isTransiting*/) {}

void CameraManagerListener::onPerspectiveCameraStateChanged(CameraManager* /*manager*/, int /*perspectiveState*/) {}
} // namespace core
