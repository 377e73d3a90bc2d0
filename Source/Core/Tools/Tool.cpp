/*
 * Gives each event handler of an editing tool a default that ignores its event pointer and returns
 * false, so a concrete tool overrides just the ones it reacts to; finish stays pure and must be
 * supplied.
 */
#include "Core/Tools/Tool.h"

namespace core
{
Tool::~Tool() = default;

bool Tool::touchBegan(engine3D::GUITouchEvent*)
{
    return false;
}

bool Tool::touchMoved(engine3D::GUITouchEvent*)
{
    return false;
}

bool Tool::touchEnded(engine3D::GUITouchEvent*)
{
    return false;
}

bool Tool::gestureRotate(engine3D::GUIGestureRotateEvent*)
{
    return false;
}

bool Tool::gestureRotateEnded(engine3D::GUIGestureRotateEvent*)
{
    return false;
}

bool Tool::mousePressed(engine3D::GUIMouseEvent*)
{
    return false;
}

bool Tool::mouseMoved(engine3D::GUIMouseEvent*)
{
    return false;
}

bool Tool::mouseDragged(engine3D::GUIMouseEvent*)
{
    return false;
}

bool Tool::mouseReleased(engine3D::GUIMouseEvent*)
{
    return false;
}

bool Tool::tapped(engine3D::GUIGestureEvent*)
{
    return false;
}

bool Tool::panBegan(engine3D::GUILocatedEvent*)
{
    return false;
}

bool Tool::panUpdated(engine3D::GUILocatedEvent*)
{
    return false;
}

bool Tool::panEnded(engine3D::GUILocatedEvent*)
{
    return false;
}

// Called on all the tools, not just the current one; doing nothing suits a tool that keeps no
// record of entities.
void Tool::entityAdded(ElementEntity*) {}

void Tool::entityRemoved(ElementEntity*) {}
} // namespace core
