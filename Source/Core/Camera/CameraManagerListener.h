#pragma once

namespace math
{
struct Transform3;
}

namespace core
{
class CameraManager;

// Observes the camera manager. Every callback does nothing by default. The
// manager never deletes its listeners: a listener unregisters before it is
// destroyed, which is why there is no virtual destructor here.
class CameraManagerListener
{
public:
    // The argument is always 1.0; the new zoom is read from the manager.
    virtual void onOrthoZoomChanged(float factor);
    // The camera node's new transform.
    virtual void onCameraMoved(const math::Transform3& transform);
    virtual void onTransitingChanged(CameraManager* manager, bool isTransiting);
    virtual void onPerspectiveCameraStateChanged(CameraManager* manager, int perspectiveState);

protected:
    ~CameraManagerListener() = default;
};
} // namespace core
