/*
 * Stops the build when an input type that QML reads by name has another number than the
 * platform's, and gives QML the type that carries the enum.
 */
#include "GUI_QML/Services/InputTypeWrapper.h"

#include "Platform/PlatformSpecifications.h"

#include <QtQml>

// QML compares these with the platform's input type.
static_assert(int(InputTypeWrapper::InputTypeUndefined) == platform::PlatformSpecifications::InputTypeUndefined);
static_assert(int(InputTypeWrapper::InputTypeTouch) == platform::PlatformSpecifications::InputTypeTouch);
static_assert(int(InputTypeWrapper::InputTypeDesktop) == platform::PlatformSpecifications::InputTypeDesktop);

void InputTypeWrapper::registerQmlType()
{
    qmlRegisterType<InputTypeWrapper>("InputType", 1, 0, "InputType");
}
