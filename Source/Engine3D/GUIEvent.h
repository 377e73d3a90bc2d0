#pragma once

#include <cstdint>
#include <memory>

namespace engine3D
{
class GUIGestureEvent;
class GUIMouseEvent;
class GUITouchEvent;

// What an input event is about. 6 and 7 are never built; a component ignores
// them, like every code it does not know.
enum EGUIEventType : int32_t
{
    eGUIEventTypeMousePressed = 0,
    eGUIEventTypeMouseMoved = 1,
    eGUIEventTypeMouseReleased = 2,
    eGUIEventTypeTouchBegan = 3,
    eGUIEventTypeTouchMoved = 4,
    eGUIEventTypeTouchEnded = 5,
    eGUIEventTypeKeyPressed = 8,
    eGUIEventTypeKeyReleased = 9,
    eGUIEventTypeWheelTurned = 10,
    eGUIEventTypeGestureRotate = 11,
    eGUIEventTypeGestureRotateEnded = 12,
    eGUIEventTypeDragEntered = 13,
    eGUIEventTypeDragExited = 14,
    eGUIEventTypeDragMoved = 15,
    eGUIEventTypeDropped = 16,
    eGUIEventTypeGesture = 17,
};

// Bits of an event's modifiers; no other key modifier is carried.
enum EGUIModifier : int32_t
{
    eGUIModifierControl = 1,
    eGUIModifierAlt = 2,
    eGUIModifierShift = 4,
};

// Bits of an event's buttons; 0 means none of these three.
enum EGUIMouseButton : int32_t
{
    eGUIMouseButtonLeft = 1,
    eGUIMouseButtonRight = 2,
    eGUIMouseButtonMiddle = 4,
};

// Wheel and gesture orientation.
enum EGUIOrientation : int32_t
{
    eGUIOrientationHorizontal = 1,
    eGUIOrientationVertical = 2,
};

// One user input as the engine sees it, free of any toolkit. Handlers get a
// pointer for the length of the call and never keep it.
//
// The accepted flag starts false. A key handler sets it when it uses the key;
// a drag event reaches its handler accepted and the handler clears it to
// refuse the drag. Copies start unaccepted, except drag copies, whose flag the
// layer reads back after dispatch.
class GUIEvent
{
public:
    GUIEvent(int32_t type, int32_t modifiers);
    virtual ~GUIEvent();
    GUIEvent& operator=(const GUIEvent&) = delete;

    // A new event of the same class; null for the gesture event, which
    // nobody copies.
    virtual std::unique_ptr<GUIEvent> clone() const = 0;
    virtual const GUIMouseEvent* asMouseEvent() const;
    virtual const GUITouchEvent* asTouchEvent() const;
    virtual const GUIGestureEvent* asGestureEvent() const;

    int32_t type() const { return mType; }
    int32_t modifiers() const { return mModifiers; }
    bool isAccepted() const { return mAccepted; }
    void setAccepted(bool accepted) { mAccepted = accepted; }

    // The buttons held during a gesture or a mouse event; 0 for every other
    // class (wheel and rotate events included). Tells a drag from a hover.
    int32_t buttons() const;

protected:
    GUIEvent(const GUIEvent&) = default;

    int32_t mModifiers;
    int32_t mType;
    bool mAccepted = false;
};
} // namespace engine3D
