/*
 * Answers Qt's translation requests from the localizer, with the source text as the key.
 */
#include "GUI_QML/Services/Translator.h"

#include "Core/Localizer/Localizer.h"

#include <string>

namespace qml
{
QString Translator::translate(const char*, const char* sourceText, const char* disambiguation, int) const
{
    // An empty disambiguation counts as none and still reaches the localizer.
    if (disambiguation && *disambiguation)
        return QString();
    const core::Localizer* localizer = core::Localizer::instance();
    if (!localizer || !sourceText)
        return QString();
    return QString::fromStdString(localizer->translate(sourceText));
}
} // namespace qml
