/*
 * Packs Qt's input flags into the engine's small integers; Control with Shift, for example, gives
 * 1 | 4 = 5.
 */
#include "GUI_QML/Services/EngineInputBits.h"

namespace qml
{
int32_t modifierBits(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ControlModifier ? 1 : 0) | (modifiers & Qt::AltModifier ? 2 : 0) |
           (modifiers & Qt::ShiftModifier ? 4 : 0);
}

int32_t buttonBits(Qt::MouseButtons buttons)
{
    // Qt's left, right and middle bits are the engine's.
    return int32_t(buttons) & 7;
}

int32_t singleButton(Qt::MouseButton button)
{
    // Unlike buttonBits, which masks a combination, this accepts exactly one button.
    switch (button)
    {
    case Qt::LeftButton:
    case Qt::RightButton:
    case Qt::MiddleButton:
        return int32_t(button);
    default:
        return 0;
    }
}
} // namespace qml
