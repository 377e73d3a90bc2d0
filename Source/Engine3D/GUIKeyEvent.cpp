/*
 * Carries one key press or release and copies it for another receiver.
 */
#include "Engine3D/GUIKeyEvent.h"

namespace engine3D
{
GUIKeyEvent::GUIKeyEvent(int32_t type, int32_t modifiers, int32_t key, int32_t nativeVirtualKey, bool autoRepeat)
    : GUIEvent(type, modifiers), mKey(key), mNativeVirtualKey(nativeVirtualKey), mAutoRepeat(autoRepeat)
{
}

GUIKeyEvent::~GUIKeyEvent() = default;

std::unique_ptr<GUIEvent> GUIKeyEvent::clone() const
{
    auto copy = std::make_unique<GUIKeyEvent>(*this);
    // The copy constructor brings the accepted flag along; clearing it makes the copy report its
    // own handling.
    copy->mAccepted = false;
    return copy;
}
} // namespace engine3D
