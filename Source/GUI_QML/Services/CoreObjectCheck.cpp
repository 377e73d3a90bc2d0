/*
 * Logs a missing core object out of line, sparing the template header the logger.
 */
#include "GUI_QML/Services/CoreObjectCheck.h"

#include "Utilities/Log.h"

namespace qml
{
void reportMissingCoreObject(const char* operation, const char* missing)
{
    utilities::log(eLogLevelError, __FILE__, __LINE__, "%s: no %s", operation, missing);
}
} // namespace qml
