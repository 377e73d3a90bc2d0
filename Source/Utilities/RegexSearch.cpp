#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"

// GCC 12 reports false maybe-uninitialized warnings inside <regex> when
// optimising with sanitizers; the standard library's code is not ours to fix.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>

namespace utilities
{
bool regexSearch(const char* pattern, const std::string& text)
{
    if (!pattern)
        return false;
    try
    {
        return std::regex_search(text, std::regex(pattern, std::regex::ECMAScript));
    }
    catch (const std::regex_error& error)
    {
        // Routines report failure by their result; a bad pattern matches nothing.
        log(eLogLevelError, __FILE__, __LINE__, "Invalid regular expression \"%s\": %s", pattern,
            error.what());
        return false;
    }
}
} // namespace utilities
