/*
 * Identifies itself as a gesture event and refuses to be copied, so callers of clone and cloneAt
 * must expect null.
 */
#include "Engine3D/GUIGestureEvent.h"

namespace engine3D
{
GUIGestureEvent::GUIGestureEvent() = default;

GUIGestureEvent::~GUIGestureEvent() = default;

std::unique_ptr<GUIEvent> GUIGestureEvent::clone() const
{
    return nullptr;
}

std::unique_ptr<GUILocatedEvent> GUIGestureEvent::cloneAt(const Position&) const
{
    return nullptr;
}

const GUIGestureEvent* GUIGestureEvent::asGestureEvent() const
{
    return this;
}
} // namespace engine3D
