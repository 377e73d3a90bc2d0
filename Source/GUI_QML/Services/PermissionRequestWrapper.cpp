/*
 * Stops the build when a permission that QML names has another number than the platform's, so a
 * value passed on as a plain int keeps its meaning, and registers the enum's class for QML.
 */
#include "GUI_QML/Services/PermissionRequestWrapper.h"

#include "Platform/PlatformSpecifications.h"

#include <QtQml>

// QML hands these to the platform's permission check as they are.
static_assert(int(PermissionRequestWrapper::Initialize) == platform::PlatformSpecifications::Initialize);
static_assert(int(PermissionRequestWrapper::PickImageFromFile) == platform::PlatformSpecifications::PickImageFromFile);
static_assert(int(PermissionRequestWrapper::PickImageFromCamera) ==
              platform::PlatformSpecifications::PickImageFromCamera);

void PermissionRequestWrapper::registerQmlType()
{
    qmlRegisterType<PermissionRequestWrapper>("PermissionRequest", 1, 0, "PermissionRequest");
}
