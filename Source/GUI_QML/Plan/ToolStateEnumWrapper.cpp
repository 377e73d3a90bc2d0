/*
 * Makes the tool state enum usable from QML; call it before loading QML that imports the module.
 */
#include "GUI_QML/Plan/ToolStateEnumWrapper.h"

#include <QtQml>

void ToolStateEnumWrapper::registerQmlType()
{
    qmlRegisterType<ToolStateEnumWrapper>("ToolState", 1, 0, "ToolState");
}
