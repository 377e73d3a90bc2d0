/*
 * Keeps the viewports of a drawing surface in step with its size, both when the size changes and
 * when a viewport is added.
 */
#include "Engine3D/RenderTarget.h"

#include "Engine3D/RenderDriver.h"
#include "Engine3D/Viewport.h"

namespace engine3D
{
bool RenderTarget::isValid()
{
    for (Viewport* viewport : viewports)
    {
        if (!viewport->isValid())
        {
            return false;
        }
    }
    return width != 0 && height != 0;
}

void RenderTarget::setSize(int newWidth, int newHeight)
{
    if (newWidth == width && newHeight == height)
    {
        return;
    }
    width = newWidth;
    height = newHeight;
    // The early return stands before the push, so every push meets its pop. The viewports are
    // resized first, and the callback then finds them at the new size.
    RenderDriver::push();
    onSizeChanged(width, height);
    if (backgroundSizeCallback)
    {
        backgroundSizeCallback(width, height);
    }
    RenderDriver::pop();
}

void RenderTarget::addViewport(Viewport* viewport)
{
    viewports.push_back(viewport);
    // The target is set before the size, so the viewport already knows its target when it is
    // resized.
    viewport->setRenderTarget(this);
    if (viewport->followsRenderTargetSize())
    {
        viewport->setSize(width, height);
    }
}

void RenderTarget::onSizeChanged(int newWidth, int newHeight)
{
    for (Viewport* viewport : viewports)
    {
        if (viewport->followsRenderTargetSize())
        {
            viewport->setSize(newWidth, newHeight);
        }
    }
}
} // namespace engine3D
