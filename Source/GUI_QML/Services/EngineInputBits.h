#pragma once

#include <qnamespace.h>

#include <cstdint>

namespace qml
{
// Qt's mouse and keyboard state as the engine's input bits, for the items
// that hand Qt events to the engine (the view's input item, the catalogue's
// preview): modifiers 1 Control, 2 Alt, 4 Shift; buttons 1 left, 2 right,
// 4 middle. A single button other than those three is 0.
int32_t modifierBits(Qt::KeyboardModifiers modifiers);
int32_t buttonBits(Qt::MouseButtons buttons);
int32_t singleButton(Qt::MouseButton button);
} // namespace qml
