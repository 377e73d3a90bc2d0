#pragma once

#include "Engine3D/GUILocatedEvent.h"

namespace engine3D
{
// A mouse press, move or release.
class GUIMouseEvent : public GUILocatedEvent
{
public:
    // button: the one button bit that changed (0 for a move); buttons: the
    // bits held (a release still holds the released button).
    GUIMouseEvent(int32_t type, int32_t button, int32_t buttons, int32_t modifiers,
                  const math::Vector2<int32_t>& position);
    GUIMouseEvent(const GUIMouseEvent&) = default;
    ~GUIMouseEvent() override;

    std::unique_ptr<GUIEvent> clone() const override;
    std::unique_ptr<GUILocatedEvent> cloneAt(const math::Vector2<int32_t>& position) const override;
    const GUIMouseEvent* asMouseEvent() const override;

    int32_t button() const { return mButton; }
    int32_t buttons() const { return mButtons; }

private:
    int32_t mButton;
    int32_t mButtons;
};
} // namespace engine3D
