/*
 * Tests the name as text alone, without touching the disk; ".." is refused anywhere, so even
 * "a..b.png" fails, and each refusal is logged.
 */
#include "Core/Tools/MaterialFileNames.h"

#include "Utilities/Log.h"

namespace core
{
bool MaterialFileNames::isPlainFileName(const std::string& name)
{
    if (!name.empty() && name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos)
        return true;
    utilities::log(eLogLevelError, __FILE__, __LINE__, "Refused material file name \"%s\": not a plain file name",
                   name.c_str());
    return false;
}
} // namespace core
