#pragma once

namespace engine3D
{
class GUIGestureEvent;
class GUIGestureRotateEvent;
class GUILocatedEvent;
class GUIMouseEvent;
class GUITouchEvent;
} // namespace engine3D

namespace core
{
class ElementEntity;

// An editing tool: turns the pointer, touch and gesture events of the 3D view
// into model edits. The interaction component offers every event to the
// current tool first; a handler returns true when it consumed the event,
// false to leave it to the camera. Every handler declines by default.
class Tool
{
public:
    virtual ~Tool();

    // Drops whatever operation the tool has under way; called on the current
    // tool whenever a tool state is requested, whether or not it changes.
    virtual void finish() = 0;

    virtual bool touchBegan(engine3D::GUITouchEvent* event);
    virtual bool touchMoved(engine3D::GUITouchEvent* event);
    virtual bool touchEnded(engine3D::GUITouchEvent* event);
    virtual bool gestureRotate(engine3D::GUIGestureRotateEvent* event);
    virtual bool gestureRotateEnded(engine3D::GUIGestureRotateEvent* event);
    virtual bool mousePressed(engine3D::GUIMouseEvent* event);
    // The pointer moved with no button held.
    virtual bool mouseMoved(engine3D::GUIMouseEvent* event);
    // The pointer moved with the pressed button held.
    virtual bool mouseDragged(engine3D::GUIMouseEvent* event);
    virtual bool mouseReleased(engine3D::GUIMouseEvent* event);
    virtual bool tapped(engine3D::GUIGestureEvent* event);
    // The pan handlers get recognised pans and also catalogue drags, so they
    // take a located event: the gesture's fields are read through
    // asGestureEvent() and the held buttons through buttons().
    virtual bool panBegan(engine3D::GUILocatedEvent* event);
    virtual bool panUpdated(engine3D::GUILocatedEvent* event);
    virtual bool panEnded(engine3D::GUILocatedEvent* event);
    // An element entity joined or left the current storey.
    virtual void entityAdded(ElementEntity* entity);
    virtual void entityRemoved(ElementEntity* entity);

protected:
    Tool() = default;
};
} // namespace core
