#pragma once

#include "Engine3D/GUIGestureEvent.h"
#include "Utilities/Stopwatch.h"

#include <map>
#include <vector>

namespace platform
{
class PlatformSpecifications;
}

namespace engine3D
{
class GUIGestureRecognizerListener;
class GUIMouseEvent;
class GUITouchEvent;

// Turns the raw pointer stream of one component (mouse press, move and
// release; touch begin, update and end) into taps, double taps, pans and
// pinches. The mouse is the single pointer 0. The owner feeds every pointer
// event, then calls update once per frame: pans and pinches begin only there,
// so every release that did not end a pan is a tap, however far the pointer
// moved.
//
// The whole state lives in one gesture event handed to every listener call.
// Thresholds follow the screen: pans and pinches need a movement of
// T = dpi x device pixel ratio / 10 pixels (70 % of that on a phone), a
// double tap comes within 500 ms and half a centimetre of the previous
// single tap.
class GUIGestureRecognizer
{
public:
    // platform gives the screen density and the device type; null means the
    // process-wide platform object. clock drives the double-tap timing; empty
    // means the steady clock.
    explicit GUIGestureRecognizer(platform::PlatformSpecifications* platform = nullptr,
                                  utilities::Stopwatch::TimeSource clock = {});
    virtual ~GUIGestureRecognizer();
    GUIGestureRecognizer(const GUIGestureRecognizer&) = delete;
    GUIGestureRecognizer& operator=(const GUIGestureRecognizer&) = delete;

    virtual void pressed(const GUIMouseEvent* event);
    // A move with a button held.
    virtual void moved(const GUIMouseEvent* event);
    // A release that ends a pan away from where the last frame put it
    // updates the pan to the release's position before ending it.
    virtual void released(const GUIMouseEvent* event);
    virtual void touchBegan(const GUITouchEvent* event);
    virtual void touchUpdated(const GUITouchEvent* event);
    virtual void touchEnded(const GUITouchEvent* event);
    // The frame's analysis, after the frame's pointer events; the time is not read.
    virtual void update(float seconds);

    // Listeners are not owned and are called in registration order. A
    // listener may add or remove listeners during a call: the calls of one
    // notification go to the list as it was when the notification began.
    void addListener(GUIGestureRecognizerListener* listener);
    void removeListener(GUIGestureRecognizerListener* listener);

    const GUIGestureEvent& event() const { return mEvent; }
    // T in pixels.
    double movementThreshold() const;
    // Half a centimetre in pixels: the largest distance between the two taps
    // of a double tap.
    double doubleTapDistance() const;

private:
    using Position = GUIGestureEvent::Position;
    using Notification = void (GUIGestureRecognizerListener::*)(GUIGestureEvent*);

    void notify(Notification notification);
    void tap();
    void endPinchAndPan();
    void forgetPointers();
    Position meanOfCurrentPositions() const;
    void analysePinch();
    void analysePan();
    platform::PlatformSpecifications* platformObject() const;

    std::vector<GUIGestureRecognizerListener*> mListeners;
    GUIGestureEvent mEvent;
    std::map<int32_t, Position> mStartPositions;
    std::map<int32_t, Position> mCurrentPositions;
    utilities::Stopwatch mTapStopwatch;
    // False until the first single tap: the stopwatch measures nothing before.
    bool mTapStopwatchStarted = false;
    float mDoubleTapDelay = 500.0f;
    Position mLastTapPosition{0, 0};
    platform::PlatformSpecifications* mPlatform;
};
} // namespace engine3D
