#pragma once

#include "Engine3D/GUILocatedEvent.h"

#include <climits>

namespace engine3D
{
// A tap, pan or pinch: the whole state of the gesture recogniser, handed to
// its listeners and copied by nobody. Positions are component-local pixels;
// the position is the gesture's current one (the centroid of the pointers,
// or where a tap was released). A position the recogniser has not set yet
// reads (INT_MAX, INT_MAX).
class GUIGestureEvent : public GUILocatedEvent
{
public:
    using Position = math::Vector2<int32_t>;

    // Type 17, no modifiers, at (0, 0).
    GUIGestureEvent();
    ~GUIGestureEvent() override;

    // Both null: the recogniser's state is not to be copied or dispatched.
    std::unique_ptr<GUIEvent> clone() const override;
    std::unique_ptr<GUILocatedEvent> cloneAt(const Position& position) const override;
    const GUIGestureEvent* asGestureEvent() const override;

    // Where the pointers went down.
    const Position& startPosition() const { return mStartPosition; }
    // Where the current tap, pan or pinch began.
    const Position& beginPosition() const { return mBeginPosition; }
    // The position before the latest analysis.
    const Position& previousPosition() const { return mPreviousPosition; }
    // True only while the tap listeners run.
    bool tapping() const { return mTapping; }
    bool panning() const { return mPanning; }
    bool pinching() const { return mPinching; }
    // Pinches: the pointers' distance over the distance at the start.
    float scale() const { return mScale; }
    // The two tracked pointers (smallest and largest identifier) when the
    // pinch distance was last reset, and their distance then.
    const Position& pinchStartPoint0() const { return mPinchStartPoint0; }
    const Position& pinchStartPoint1() const { return mPinchStartPoint1; }
    float pinchStartDistance() const { return mPinchStartDistance; }
    // The tracked pointers now.
    const Position& pinchPoint0() const { return mPinchPoint0; }
    const Position& pinchPoint1() const { return mPinchPoint1; }
    // The tracked pointers' distance at the previous and the latest analysis.
    float previousDistance() const { return mPreviousDistance; }
    float distance() const { return mDistance; }
    // Pointers down in this gesture (1 for the mouse); 0 between gestures.
    int32_t pointerCount() const { return mPointerCount; }
    // Mouse button bits of the last press; 0 after a release.
    int32_t buttons() const { return mButtons; }

    void setPosition(const Position& position) { mPosition = position; }
    void setModifiers(int32_t modifiers) { mModifiers = modifiers; }
    void setStartPosition(const Position& position) { mStartPosition = position; }
    void setBeginPosition(const Position& position) { mBeginPosition = position; }
    void setPreviousPosition(const Position& position) { mPreviousPosition = position; }
    void setTapping(bool tapping) { mTapping = tapping; }
    void setPanning(bool panning) { mPanning = panning; }
    void setPinching(bool pinching) { mPinching = pinching; }
    void setScale(float scale) { mScale = scale; }
    void setPinchStart(const Position& point0, const Position& point1, float distance)
    {
        mPinchStartPoint0 = point0;
        mPinchStartPoint1 = point1;
        mPinchStartDistance = distance;
    }
    void setPinchStartDistance(float distance) { mPinchStartDistance = distance; }
    void setPinchPoints(const Position& point0, const Position& point1)
    {
        mPinchPoint0 = point0;
        mPinchPoint1 = point1;
    }
    void setPreviousDistance(float distance) { mPreviousDistance = distance; }
    void setDistance(float distance) { mDistance = distance; }
    void setPointerCount(int32_t count) { mPointerCount = count; }
    void setButtons(int32_t buttons) { mButtons = buttons; }

private:
    Position mStartPosition{INT_MAX, INT_MAX};
    Position mBeginPosition{INT_MAX, INT_MAX};
    Position mPreviousPosition{0, 0};
    bool mTapping = false;
    bool mPanning = false;
    bool mPinching = false;
    float mScale = 1.0f;
    Position mPinchStartPoint0{INT_MAX, INT_MAX};
    Position mPinchStartPoint1{INT_MAX, INT_MAX};
    float mPinchStartDistance = 0.0f;
    Position mPinchPoint0{INT_MAX, INT_MAX};
    Position mPinchPoint1{INT_MAX, INT_MAX};
    float mPreviousDistance = 0.0f;
    float mDistance = 0.0f;
    int32_t mPointerCount = 0;
    int32_t mButtons = 0;
};
} // namespace engine3D
