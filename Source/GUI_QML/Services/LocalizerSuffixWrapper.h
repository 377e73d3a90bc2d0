#pragma once

#include <QObject>

// The unit a quantity text carries as QML asks the localizer for it
// (LocSuffix.ELocSuffixMeter).
class LocalizerSuffixWrapper : public QObject
{
    Q_OBJECT

public:
    enum ELocSuffix
    {
        ELocSuffixNone = 0,
        ELocSuffixMeter = 1,
        ELocSuffixImperial = 2
    };
    Q_ENUM(ELocSuffix)

    // Registers the element "LocSuffix" of the module "LocSuffix" 1.0.
    static void registerQmlType();
};
