/*
 * Builds the positioned base of the events: type and modifiers go to GUIEvent, the position stays
 * here.
 */
#include "Engine3D/GUILocatedEvent.h"

namespace engine3D
{
GUILocatedEvent::GUILocatedEvent() : GUIEvent(eGUIEventTypeGesture, 0), mPosition(0, 0) {}

GUILocatedEvent::GUILocatedEvent(int32_t type, int32_t modifiers, const math::Vector2<int32_t>& position)
    : GUIEvent(type, modifiers), mPosition(position)
{
}

GUILocatedEvent::~GUILocatedEvent() = default;
} // namespace engine3D
