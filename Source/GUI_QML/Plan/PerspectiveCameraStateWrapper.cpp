/*
 * Makes the camera state enum usable from QML; call it before loading QML that imports the module.
 */
#include "GUI_QML/Plan/PerspectiveCameraStateWrapper.h"

#include <QtQml>

void PerspectiveCameraStateWrapper::registerQmlType()
{
    qmlRegisterType<PerspectiveCameraStateWrapper>("PerspectiveCameraState", 1, 0, "PerspectiveCameraState");
}
