#include "Engine3D/ViewportListener.h"

namespace engine3D
{
void ViewportListener::onViewportSizeChanged(int /*width*/, int /*height*/) {}

void ViewportListener::onViewportCameraChanged(Camera* /*camera*/) {}
} // namespace engine3D
