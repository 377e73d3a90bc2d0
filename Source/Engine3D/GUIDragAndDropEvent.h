#pragma once

#include "Engine3D/GUILocatedEvent.h"

#include <string>

namespace engine3D
{
// What is dragged over the view, as the input item describes it for one
// drag call.
struct GUIDragAndDropData
{
    // The drag kind, UTF-8 ("Object", "ObjectCopy", "Material" ...).
    std::string dataType;
    // The input item's copy of the dragged catalogue record, or null; not
    // owned, valid until the next drag call.
    const void* data = nullptr;
};

// A drag entering (13), leaving (14) or moving over (15) a component, or a
// drop (16). The layer marks it accepted before dispatch; a handler that
// refuses the drag clears the flag, as the default handlers do.
class GUIDragAndDropEvent : public GUILocatedEvent
{
public:
    GUIDragAndDropEvent(int32_t type, const GUIDragAndDropData& data, const math::Vector2<int32_t>& position);
    GUIDragAndDropEvent(const GUIDragAndDropEvent&) = default;
    ~GUIDragAndDropEvent() override;

    // Both copies keep the accepted flag: the layer reads a copy's flag back
    // after dispatch to learn whether the component took the drag.
    std::unique_ptr<GUIEvent> clone() const override;
    std::unique_ptr<GUILocatedEvent> cloneAt(const math::Vector2<int32_t>& position) const override;

    const GUIDragAndDropData& data() const { return mData; }

private:
    GUIDragAndDropData mData;
};
} // namespace engine3D
