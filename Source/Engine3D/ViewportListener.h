#pragma once

namespace engine3D
{
class Camera;

// Told by a viewport when its size or its camera changes. Both callbacks do
// nothing by default, so a listener overrides only what it needs.
class ViewportListener
{
public:
    virtual ~ViewportListener() = default;

    // The new size in device pixels, passed on as the viewport holds it (a
    // height of 0 included).
    virtual void onViewportSizeChanged(int width, int height);
    virtual void onViewportCameraChanged(Camera* camera);
};
} // namespace engine3D
