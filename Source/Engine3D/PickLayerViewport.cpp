#include "Engine3D/PickLayer.h"

#include "Engine3D/RenderDriver.h"
#include "Engine3D/Viewport.h"

namespace engine3D
{
// Registration runs inside a render-driver bracket, like every other change
// of a viewport's listeners that may come with GL work.
PickLayer::PickLayer(Viewport* viewport) : viewport(viewport)
{
    if (viewport)
    {
        RenderDriver::push();
        viewport->addListener(this);
        RenderDriver::pop();
    }
}

PickLayer::~PickLayer()
{
    if (viewport)
    {
        viewport->removeListener(this);
    }
}

void PickLayer::setViewport(Viewport* newViewport)
{
    if (newViewport == viewport)
    {
        return;
    }
    RenderDriver::push();
    if (viewport)
    {
        viewport->removeListener(this);
    }
    viewport = newViewport;
    if (viewport)
    {
        viewport->addListener(this);
    }
    RenderDriver::pop();
}
} // namespace engine3D
