/*
 * Copies wheel events through copyAt, with the two kinds of copy differing in the type they end up
 * with.
 */
#include "Engine3D/GUIWheelEvent.h"

namespace engine3D
{
GUIWheelEvent::GUIWheelEvent(int32_t type, int32_t buttons, int32_t modifiers, int32_t orientation, int32_t delta,
                             const math::Vector2<int32_t>& position)
    : GUILocatedEvent(type, modifiers, position), mButtons(buttons), mOrientation(orientation), mDelta(delta)
{
}

GUIWheelEvent::~GUIWheelEvent() = default;

std::unique_ptr<GUIEvent> GUIWheelEvent::clone() const
{
    std::unique_ptr<GUIWheelEvent> copy = copyAt(*this, mPosition);
    // copyAt has just carried the source's type over, so a rotate event cloned here would
    // otherwise stay a rotate event.
    copy->mType = eGUIEventTypeWheelTurned;
    return copy;
}

std::unique_ptr<GUILocatedEvent> GUIWheelEvent::cloneAt(const math::Vector2<int32_t>& position) const
{
    return copyAt(*this, position);
}
} // namespace engine3D
