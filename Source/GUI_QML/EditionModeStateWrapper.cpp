/*
 * Makes EditionModeStateWrapper creatable from QML as EditionModeState, version 1.0.
 */
#include "GUI_QML/EditionModeStateWrapper.h"

#include <QtQml>

void EditionModeStateWrapper::registerQmlType()
{
    qmlRegisterType<EditionModeStateWrapper>("EditionModeState", 1, 0, "EditionModeState");
}
