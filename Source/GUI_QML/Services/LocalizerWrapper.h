#pragma once

#include <QObject>
#include <QString>

namespace qml
{
// The localizer as the QML context property "localizer": lengths, areas,
// liquids and paint coverage as texts in the user's units, and typed lengths
// read back, all from the application's localizer of the moment. Each pair
// of overloads differs in the second argument: an int is a unit suffix
// (ELocSuffix), a bool says metric (true) or imperial. Without a localizer
// the texts are empty and a typed length is NaN.
class LocalizerWrapper : public QObject
{
    Q_OBJECT

public:
    explicit LocalizerWrapper(QObject* parent = nullptr);

    Q_INVOKABLE QString localizeDimensions(float dimensions, int suffix) const;
    Q_INVOKABLE QString localizeAreaSize(float dimensions, int suffix) const;
    Q_INVOKABLE QString localizeDimensions(float dimensions, bool inMeters) const;
    // The length in metres; NaN for a text that is no length.
    Q_INVOKABLE double evaluateDimensions(const QString& text, bool inMeters) const;
    Q_INVOKABLE QString localizeAreaSize(float dimensions, bool inMeters) const;
    Q_INVOKABLE QString getLicenses() const;
    Q_INVOKABLE QString localizeLiquids(float quantity) const;
    Q_INVOKABLE QString localizePaintPerformance(float perf) const;
};
} // namespace qml
