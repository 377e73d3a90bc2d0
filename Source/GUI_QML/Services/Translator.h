#pragma once

#include <QTranslator>

namespace qml
{
// Routes every text that Qt and the QML user interface translate to the
// program's localizer, so that the interface's texts come from the
// catalogue's localisation table instead of Qt translation files.
class Translator : public QTranslator
{
public:
    Translator() = default;

    // The localizer's text for the source text (the source text itself when
    // the table has none). A null string, for which Qt shows the source
    // text, for a text with a disambiguation and while no localizer exists.
    // The context and the count are not used.
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
};
} // namespace qml
