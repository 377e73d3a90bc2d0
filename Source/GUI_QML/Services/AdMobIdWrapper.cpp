/*
 * Makes the advertising place values available to QML under their class.
 */
#include "GUI_QML/Services/AdMobIdWrapper.h"

#include <QtQml>

void AdMobIdWrapper::registerQmlType()
{
    qmlRegisterType<AdMobIdWrapper>("AdMobId", 1, 0, "AdMobId");
}
