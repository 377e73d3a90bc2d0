#pragma once

namespace engine3D
{
class GUIGestureEvent;

// Receives the gestures of a GUIGestureRecognizer. Every call gets the
// recogniser's own event, valid for the length of the call; all calls do
// nothing unless overridden.
class GUIGestureRecognizerListener
{
public:
    virtual ~GUIGestureRecognizerListener();

    virtual void tapped(GUIGestureEvent* event);
    // Follows tapped for the same release.
    virtual void doubleTapped(GUIGestureEvent* event);
    virtual void panBegan(GUIGestureEvent* event);
    virtual void panUpdated(GUIGestureEvent* event);
    virtual void panEnded(GUIGestureEvent* event);
    virtual void pinchBegan(GUIGestureEvent* event);
    virtual void pinchUpdated(GUIGestureEvent* event);
    virtual void pinchEnded(GUIGestureEvent* event);
};
} // namespace engine3D
