/*
 * The empty bodies let a subclass override just the gestures it handles while the recogniser calls
 * through this base for each one. None reads the event, so an ignored gesture leaves it unchanged.
 */
#include "Engine3D/GUIGestureRecognizerListener.h"

namespace engine3D
{
GUIGestureRecognizerListener::~GUIGestureRecognizerListener() = default;

void GUIGestureRecognizerListener::tapped(GUIGestureEvent*) {}

void GUIGestureRecognizerListener::doubleTapped(GUIGestureEvent*) {}

void GUIGestureRecognizerListener::panBegan(GUIGestureEvent*) {}

void GUIGestureRecognizerListener::panUpdated(GUIGestureEvent*) {}

void GUIGestureRecognizerListener::panEnded(GUIGestureEvent*) {}

void GUIGestureRecognizerListener::pinchBegan(GUIGestureEvent*) {}

void GUIGestureRecognizerListener::pinchUpdated(GUIGestureEvent*) {}

void GUIGestureRecognizerListener::pinchEnded(GUIGestureEvent*) {}
} // namespace engine3D
