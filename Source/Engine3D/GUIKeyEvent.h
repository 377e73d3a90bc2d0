#pragma once

#include "Engine3D/GUIEvent.h"

namespace engine3D
{
// A key press or release (never an auto-repeated one: the input item drops
// those). Key events carry no position; the layer hands them to the
// component with key focus, which accepts the ones it uses.
class GUIKeyEvent : public GUIEvent
{
public:
    // The platform's virtual-key code in the releases the layer makes up
    // when the view loses key focus.
    static constexpr int32_t kSyntheticNativeVirtualKey = 0x01ffffff;

    // key: the Qt key code (0x01000021 Control, 0x01000000 Escape ...).
    GUIKeyEvent(int32_t type, int32_t modifiers, int32_t key, int32_t nativeVirtualKey, bool autoRepeat);
    GUIKeyEvent(const GUIKeyEvent&) = default;
    ~GUIKeyEvent() override;

    std::unique_ptr<GUIEvent> clone() const override;

    int32_t key() const { return mKey; }
    int32_t nativeVirtualKey() const { return mNativeVirtualKey; }
    bool isAutoRepeat() const { return mAutoRepeat; }

private:
    int32_t mKey;
    int32_t mNativeVirtualKey;
    bool mAutoRepeat;
};
} // namespace engine3D
