/*
 * Stops the build when a unit suffix in the QML enum has another number than the localizer's, and
 * registers that enum's class for QML.
 */
#include "GUI_QML/Services/LocalizerSuffixWrapper.h"

#include "Core/Localizer/Localizer.h"

#include <QtQml>

// QML hands these to the localizer as they are.
static_assert(int(LocalizerSuffixWrapper::ELocSuffixNone) == ::ELocSuffixNone);
static_assert(int(LocalizerSuffixWrapper::ELocSuffixMeter) == ::ELocSuffixMeter);
static_assert(int(LocalizerSuffixWrapper::ELocSuffixImperial) == ::ELocSuffixImperial);

void LocalizerSuffixWrapper::registerQmlType()
{
    qmlRegisterType<LocalizerSuffixWrapper>("LocSuffix", 1, 0, "LocSuffix");
}
