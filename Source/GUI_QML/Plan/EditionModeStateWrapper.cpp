/*
 * Makes the mode enum usable from QML; call it before loading QML that imports the module.
 */
#include "GUI_QML/Plan/EditionModeStateWrapper.h"

#include <QtQml>

void EditionModeStateWrapper::registerQmlType()
{
    qmlRegisterType<EditionModeStateWrapper>("EditionModeState", 1, 0, "EditionModeState");
}
