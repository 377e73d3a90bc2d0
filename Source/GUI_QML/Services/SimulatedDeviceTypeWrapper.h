#pragma once

#include <QObject>
#include <QString>

// The device profiles the developer tools can simulate, as QML reads them
// (SimulatedDeviceType.SimultatedTypeiPhoneX), with the names the tools
// list them by.
class SimulatedDeviceTypeWrapper : public QObject
{
    Q_OBJECT

public:
    enum SimulatedDeviceType
    {
        SimultatedDeviceTypeNotSimulated = 0,
        SimultatedTypeiPhoneSE = 1,
        SimultatedTypeiPhone8 = 2,
        SimultatedTypeiPhone8Plus = 3,
        SimultatedTypeiPhoneX = 4,
        SimultatedTypeiPadLandscape = 5,
        SimultatedTypeiPadPortrait = 6
    };
    Q_ENUM(SimulatedDeviceType)

    // The enumerator's name of the value; empty for a value without one.
    Q_INVOKABLE QString getNameFromEnum(int value) const;
    // The value of the enumerator of that name; -1 for any other name.
    Q_INVOKABLE int getEnumFromName(const QString& name) const;

    // Registers the element "SimulatedDeviceType" of the module "SimulatedDeviceType" 1.0.
    static void registerQmlType();
};
