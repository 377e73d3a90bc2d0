/*
 * Stops the build when a device type that QML reads by name has another number than the
 * platform's, and gives QML the type that carries the enum.
 */
#include "GUI_QML/Services/DeviceTypeWrapper.h"

#include "Platform/PlatformSpecifications.h"

#include <QtQml>

// QML compares these with the platform's device type.
static_assert(int(DeviceTypeWrapper::DeviceTypeUndefined) == platform::PlatformSpecifications::DeviceTypeUndefined);
static_assert(int(DeviceTypeWrapper::DeviceTypePhone) == platform::PlatformSpecifications::DeviceTypePhone);
static_assert(int(DeviceTypeWrapper::DeviceTypeTablet) == platform::PlatformSpecifications::DeviceTypeTablet);
static_assert(int(DeviceTypeWrapper::DeviceTypeDesktop) == platform::PlatformSpecifications::DeviceTypeDesktop);

void DeviceTypeWrapper::registerQmlType()
{
    // Needed before the engine loads any QML that imports it.
    qmlRegisterType<DeviceTypeWrapper>("DeviceType", 1, 0, "DeviceType");
}
