/*
 * Copies touch events by constructing new ones instead of using copyAt as the mouse and wheel
 * events do.
 */
#include "Engine3D/GUITouchEvent.h"

namespace engine3D
{
GUITouchEvent::GUITouchEvent(int32_t type, int32_t touchId, int32_t flag, const math::Vector2<int32_t>& position)
    : GUILocatedEvent(type, 0, position), mTouchId(touchId), mFlag(flag)
{
}

GUITouchEvent::~GUITouchEvent() = default;

std::unique_ptr<GUIEvent> GUITouchEvent::clone() const
{
    return cloneAt(mPosition);
}

std::unique_ptr<GUILocatedEvent> GUITouchEvent::cloneAt(const math::Vector2<int32_t>& position) const
{
    // The copy constructor would bring the touch-point map along; a new event starts with an empty
    // one.
    return std::make_unique<GUITouchEvent>(mType, mTouchId, mFlag, position);
}

const GUITouchEvent* GUITouchEvent::asTouchEvent() const
{
    return this;
}
} // namespace engine3D
