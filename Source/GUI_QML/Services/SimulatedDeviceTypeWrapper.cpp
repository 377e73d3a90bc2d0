/*
 * Converts between a simulated device's number and its name through the enum's Qt meta-object, so
 * no name table has to be kept in step. The assertions stop the build when a number here differs
 * from the platform's.
 */
#include "GUI_QML/Services/SimulatedDeviceTypeWrapper.h"

#include "Platform/PlatformSpecifications.h"

#include <QMetaEnum>
#include <QtQml>

// The developer tools hand these to the platform as they are.
static_assert(int(SimulatedDeviceTypeWrapper::SimultatedDeviceTypeNotSimulated) ==
              platform::SimultatedDeviceTypeNotSimulated);
static_assert(int(SimulatedDeviceTypeWrapper::SimultatedTypeiPhoneSE) == platform::SimultatedTypeiPhoneSE);
static_assert(int(SimulatedDeviceTypeWrapper::SimultatedTypeiPhone8) == platform::SimultatedTypeiPhone8);
static_assert(int(SimulatedDeviceTypeWrapper::SimultatedTypeiPhone8Plus) == platform::SimultatedTypeiPhone8Plus);
static_assert(int(SimulatedDeviceTypeWrapper::SimultatedTypeiPhoneX) == platform::SimultatedTypeiPhoneX);
static_assert(int(SimulatedDeviceTypeWrapper::SimultatedTypeiPadLandscape) == platform::SimultatedTypeiPadLandscape);
static_assert(int(SimulatedDeviceTypeWrapper::SimultatedTypeiPadPortrait) == platform::SimultatedTypeiPadPortrait);

QString SimulatedDeviceTypeWrapper::getNameFromEnum(int value) const
{
    // For 4 this gives "SimultatedTypeiPhoneX"; for 7 valueToKey returns null, which fromLatin1
    // turns into a null string.
    return QString::fromLatin1(QMetaEnum::fromType<SimulatedDeviceType>().valueToKey(value));
}

int SimulatedDeviceTypeWrapper::getEnumFromName(const QString& name) const
{
    // The temporary Latin-1 array lives until the end of the full expression, so the pointer stays
    // valid during the lookup, which is case-sensitive.
    return QMetaEnum::fromType<SimulatedDeviceType>().keyToValue(name.toLatin1().constData());
}

void SimulatedDeviceTypeWrapper::registerQmlType()
{
    qmlRegisterType<SimulatedDeviceTypeWrapper>("SimulatedDeviceType", 1, 0, "SimulatedDeviceType");
}
