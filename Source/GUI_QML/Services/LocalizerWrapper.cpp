/*
 * Forwards QML's requests for formatted quantities, and for reading typed lengths, to the core
 * localizer, converting between QString and std::string on the way. The text methods share one
 * helper that looks up the localizer at each call, so nothing is cached here.
 */
#include "GUI_QML/Services/LocalizerWrapper.h"

#include "Core/Localizer/Localizer.h"

#include <limits>

namespace qml
{
namespace
{
// The localizer's answer as a QML text; empty without a localizer.
template <typename Call>
QString localized(Call&& call)
{
    // Looked up at each call, so a localizer created or replaced later is used without any change
    // here.
    const core::Localizer* localizer = core::Localizer::instance();
    return localizer ? QString::fromStdString(call(*localizer)) : QString();
}
} // namespace

LocalizerWrapper::LocalizerWrapper(QObject* parent) : QObject(parent) {}

QString LocalizerWrapper::localizeDimensions(float dimensions, int suffix) const
{
    // The lambda runs before localized returns, so capturing the arguments by reference is enough.
    // The suffix is cast without a range check and must be a value of ELocSuffix.
    return localized([&](const core::Localizer& localizer) {
        return localizer.localizeDimensions(dimensions, static_cast<ELocSuffix>(suffix));
    });
}

QString LocalizerWrapper::localizeAreaSize(float dimensions, int suffix) const
{
    return localized([&](const core::Localizer& localizer) {
        return localizer.localizeAreaSize(dimensions, static_cast<ELocSuffix>(suffix));
    });
}

QString LocalizerWrapper::localizeDimensions(float dimensions, bool inMeters) const
{
    return localized(
        [&](const core::Localizer& localizer) { return localizer.localizeDimensions(dimensions, inMeters); });
}

double LocalizerWrapper::evaluateDimensions(const QString& text, bool inMeters) const
{
    const core::Localizer* localizer = core::Localizer::instance();
    // NaN rather than 0, since 0 could be mistaken for a length that was typed.
    if (!localizer)
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(localizer->evaluateDimensions(text.toStdString(), inMeters));
}

QString LocalizerWrapper::localizeAreaSize(float dimensions, bool inMeters) const
{
    return localized(
        [&](const core::Localizer& localizer) { return localizer.localizeAreaSize(dimensions, inMeters); });
}

QString LocalizerWrapper::getLicenses() const
{
    return localized([](const core::Localizer& localizer) { return localizer.getLicenses(); });
}

QString LocalizerWrapper::localizeLiquids(float quantity) const
{
    return localized([&](const core::Localizer& localizer) { return localizer.localizeLiquids(quantity); });
}

QString LocalizerWrapper::localizePaintPerformance(float perf) const
{
    return localized([&](const core::Localizer& localizer) { return localizer.localizePaintPerformance(perf); });
}
} // namespace qml
