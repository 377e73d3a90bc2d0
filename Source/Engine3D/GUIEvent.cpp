/*
 * The class queries answer null here, so an event reveals its class only where a derived class
 * overrides one; buttons relies on that instead of a cast.
 */
#include "Engine3D/GUIEvent.h"

#include "Engine3D/GUIGestureEvent.h"
#include "Engine3D/GUIMouseEvent.h"

namespace engine3D
{
GUIEvent::GUIEvent(int32_t type, int32_t modifiers) : mModifiers(modifiers), mType(type) {}

GUIEvent::~GUIEvent() = default;

const GUIMouseEvent* GUIEvent::asMouseEvent() const
{
    return nullptr;
}

const GUITouchEvent* GUIEvent::asTouchEvent() const
{
    return nullptr;
}

const GUIGestureEvent* GUIEvent::asGestureEvent() const
{
    return nullptr;
}

int32_t GUIEvent::buttons() const
{
    // An event that answers neither query falls through to 0.
    if (const GUIGestureEvent* gesture = asGestureEvent())
        return gesture->buttons();
    if (const GUIMouseEvent* mouse = asMouseEvent())
        return mouse->buttons();
    return 0;
}
} // namespace engine3D
