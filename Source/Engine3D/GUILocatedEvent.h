#pragma once

#include "Engine3D/GUIEvent.h"
#include "Math/Vector2.h"

namespace engine3D
{
// An event at a pixel position: physical pixels, origin top left, y down.
// The copy a component receives is relative to the component's top-left
// pixel.
class GUILocatedEvent : public GUIEvent
{
public:
    // A gesture event at (0, 0).
    GUILocatedEvent();
    GUILocatedEvent(int32_t type, int32_t modifiers, const math::Vector2<int32_t>& position);
    ~GUILocatedEvent() override;

    // A new event of the same class and type with the same fields at the
    // given position; null for the gesture event. The layer makes the
    // component-local copy of every event it dispatches with it.
    virtual std::unique_ptr<GUILocatedEvent> cloneAt(const math::Vector2<int32_t>& position) const = 0;

    const math::Vector2<int32_t>& position() const { return mPosition; }

protected:
    GUILocatedEvent(const GUILocatedEvent&) = default;

    // A copy of event at position; unaccepted unless keepAccepted.
    template <class Event>
    static std::unique_ptr<Event> copyAt(const Event& event, const math::Vector2<int32_t>& position,
                                         bool keepAccepted = false)
    {
        std::unique_ptr<Event> copy(new Event(event));
        copy->mPosition = position;
        copy->mAccepted = keepAccepted && event.mAccepted;
        return copy;
    }

    math::Vector2<int32_t> mPosition;
};
} // namespace engine3D
