/*
 * Copies mouse events through copyAt, which carries the button fields over by the copy constructor
 * and then rewrites the position.
 */
#include "Engine3D/GUIMouseEvent.h"

namespace engine3D
{
GUIMouseEvent::GUIMouseEvent(int32_t type, int32_t button, int32_t buttons, int32_t modifiers,
                             const math::Vector2<int32_t>& position)
    : GUILocatedEvent(type, modifiers, position), mButton(button), mButtons(buttons)
{
}

GUIMouseEvent::~GUIMouseEvent() = default;

std::unique_ptr<GUIEvent> GUIMouseEvent::clone() const
{
    // keepAccepted keeps its default, so even a copy at the same position starts unaccepted.
    return copyAt(*this, mPosition);
}

std::unique_ptr<GUILocatedEvent> GUIMouseEvent::cloneAt(const math::Vector2<int32_t>& position) const
{
    return copyAt(*this, position);
}

const GUIMouseEvent* GUIMouseEvent::asMouseEvent() const
{
    return this;
}
} // namespace engine3D
