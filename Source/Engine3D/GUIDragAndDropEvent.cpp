/*
 * Both copies go through copyAt with the same final argument and differ only in position: clone
 * keeps the event's own, while cloneAt takes the caller's, such as one local to a component.
 */
#include "Engine3D/GUIDragAndDropEvent.h"

namespace engine3D
{
GUIDragAndDropEvent::GUIDragAndDropEvent(int32_t type, const GUIDragAndDropData& data,
                                         const math::Vector2<int32_t>& position)
    : GUILocatedEvent(type, 0, position), mData(data)
{
}

GUIDragAndDropEvent::~GUIDragAndDropEvent() = default;

std::unique_ptr<GUIEvent> GUIDragAndDropEvent::clone() const
{
    return copyAt(*this, mPosition, true);
}

std::unique_ptr<GUILocatedEvent> GUIDragAndDropEvent::cloneAt(const math::Vector2<int32_t>& position) const
{
    return copyAt(*this, position, true);
}
} // namespace engine3D
