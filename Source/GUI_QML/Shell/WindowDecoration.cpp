/*
 * Makes the item accept presses of five mouse buttons and publishes its type to QML, which needs
 * the registration before loading a document that uses it.
 */
#include "GUI_QML/Shell/WindowDecoration.h"

#include <QtQml>

namespace qml
{
WindowDecoration::WindowDecoration(QQuickItem* parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton | Qt::BackButton |
                            Qt::ForwardButton);
}

WindowDecoration::~WindowDecoration() = default;

void WindowDecoration::registerQmlType()
{
    qmlRegisterType<WindowDecoration>("WindowDecoration", 1, 0, "WindowDecoration");
}
} // namespace qml
