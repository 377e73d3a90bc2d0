#pragma once

#include <QObject>

// The kinds of input QML adapts to (InputType.InputTypeTouch): fingers or a
// mouse and keyboard.
class InputTypeWrapper : public QObject
{
    Q_OBJECT

public:
    enum InputType
    {
        InputTypeUndefined = 0,
        InputTypeTouch = 1,
        InputTypeDesktop = 2
    };
    Q_ENUM(InputType)

    // Registers the element "InputType" of the module "InputType" 1.0.
    static void registerQmlType();
};
