/*
 * Keeps a viewport's size, camera and clear colour and tells others of changes. A new size or a
 * new camera first reaches the camera as an aspect ratio and then the listeners, so a listener
 * already finds the camera adjusted. Setting the size or camera already held does nothing, so a
 * listener that sets the same size again starts no further round. The rectangle and the clear
 * colour go to GL in apply.
 */
#include "Engine3D/Viewport.h"

#include "Engine3D/Camera.h"
#include "Engine3D/GLFunctions.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderTarget.h"
#include "Engine3D/ViewportListener.h"

#include <algorithm>

namespace engine3D
{
float Viewport::getAspectRatio() const
{
    if (width == 0 || height == 0)
    {
        return 1.0f;
    }
    // Divided as floats: 1920 x 1080 gives about 1.78, where an integer division would give 1.
    return float(width) / float(height);
}

void Viewport::setSize(int newWidth, int newHeight)
{
    if (newWidth == width && newHeight == height)
    {
        return;
    }
    width = newWidth;
    height = newHeight;
    RenderDriver::push();
    if (camera)
    {
        camera->setAspectRatio(getAspectRatio());
    }
    // A listener may add or remove listeners while it is told.
    const std::vector<ViewportListener*> told = listeners;
    // A listener removed during the round is still told in it and must live until it ends; one
    // added is first told at the next change.
    for (ViewportListener* listener : told)
    {
        listener->onViewportSizeChanged(newWidth, newHeight);
    }
    RenderDriver::pop();
}

void Viewport::setRequestedSize(int newWidth, int newHeight)
{
    if (!followRenderTargetSize)
    {
        setSize(newWidth, newHeight);
    }
}

void Viewport::setFollowRenderTargetSize(bool follow)
{
    if (follow == followRenderTargetSize)
    {
        return;
    }
    followRenderTargetSize = follow;
    // Without a render target the current size stays.
    if (follow && renderTarget)
    {
        setSize(renderTarget->getWidth(), renderTarget->getHeight());
    }
}

void Viewport::setCamera(Camera* newCamera)
{
    if (newCamera == camera)
    {
        return;
    }
    camera = newCamera;
    if (camera)
    {
        camera->setAspectRatio(getAspectRatio());
    }
    const std::vector<ViewportListener*> told = listeners;
    for (ViewportListener* listener : told)
    {
        listener->onViewportCameraChanged(newCamera);
    }
}

void Viewport::setClearColour(float red, float green, float blue, float alpha)
{
    clearColour[0] = red;
    clearColour[1] = green;
    clearColour[2] = blue;
    clearColour[3] = alpha;
}

bool Viewport::isValid() const
{
    return camera != nullptr && width != 0 && height != 0;
}

void Viewport::apply()
{
    RenderDriver::setClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    gl().viewport(x, y, width, height);
}

void Viewport::addListener(ViewportListener* listener)
{
    listeners.push_back(listener);
}

void Viewport::removeListener(ViewportListener* listener)
{
    const auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found != listeners.end())
    {
        listeners.erase(found);
    }
}
} // namespace engine3D
