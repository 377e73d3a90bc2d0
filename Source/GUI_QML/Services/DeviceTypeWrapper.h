#pragma once

#include <QObject>

// The device classes as QML reads them (DeviceType.DeviceTypePhone): the
// layout differs between a phone, a tablet and a desktop.
class DeviceTypeWrapper : public QObject
{
    Q_OBJECT

public:
    enum DeviceType
    {
        DeviceTypeUndefined = 0,
        DeviceTypePhone = 1,
        DeviceTypeTablet = 2,
        DeviceTypeDesktop = 3
    };
    Q_ENUM(DeviceType)

    // Registers the element "DeviceType" of the module "DeviceType" 1.0.
    static void registerQmlType();
};
