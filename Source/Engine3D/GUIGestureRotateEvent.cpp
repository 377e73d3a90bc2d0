/*
 * Builds rotate events and copies them through copyAt, which lets one step be handed on in another
 * component's coordinates: clone passes the event's present position, cloneAt the given one, as
 * GUILayer::dispatchLocal needs.
 */
#include "Engine3D/GUIGestureRotateEvent.h"

namespace engine3D
{
GUIGestureRotateEvent::GUIGestureRotateEvent(int32_t type, int32_t buttons, int32_t modifiers, int32_t orientation,
                                             int32_t value, const math::Vector2<int32_t>& position)
    : GUILocatedEvent(type, modifiers, position), mButtons(buttons), mOrientation(orientation), mValue(value)
{
}

GUIGestureRotateEvent::~GUIGestureRotateEvent() = default;

std::unique_ptr<GUIEvent> GUIGestureRotateEvent::clone() const
{
    return copyAt(*this, mPosition);
}

std::unique_ptr<GUILocatedEvent> GUIGestureRotateEvent::cloneAt(const math::Vector2<int32_t>& position) const
{
    return copyAt(*this, position);
}
} // namespace engine3D
