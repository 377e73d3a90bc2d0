/*
 * Exposes the browser values to QML, which needs the registration before importing them.
 */
#include "GUI_QML/Catalogue/BrowserStateEnumWrapper.h"

#include <QtQml>

void BrowserStateEnumWrapper::registerQmlType()
{
    qmlRegisterType<BrowserStateEnumWrapper>("BrowserState", 1, 0, "BrowserState");
}
