/*
 * Checks project and folder names and paths against plain string rules, without touching the disk,
 * and shows refusals as localised text, which falls back to the bare key when there is no
 * localiser.
 */
#include "Core/Projects/ProjectNameRules.h"

#include "Core/Localizer/Localizer.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/StringUtils.h"

#include <algorithm>
#include <cstring>

namespace core
{
namespace
{
const char* const kForbiddenCharacters = "\\/:*?<>|\"";
} // namespace

bool isForbiddenNameCharacter(char c)
{
    // strchr also matches the list's own terminator, so without the first test a NUL character
    // would count as forbidden.
    return c != '\0' && std::strchr(kForbiddenCharacters, c) != nullptr;
}

bool hasForbiddenCharacter(const std::string& name)
{
    return std::any_of(name.begin(), name.end(), isForbiddenNameCharacter);
}

bool isHiddenName(const std::string& name)
{
    return name.empty() || name[0] == '.';
}

bool isWithinDirectory(const std::string& candidate, const std::string& directory)
{
    // The added slash keeps siblings apart: "ab/c" lies within "ab", "abc" does not.
    return candidate == directory || utilities::startsWith(candidate, directory + "/");
}

std::string translateKey(const char* key)
{
    const Localizer* localizer = Localizer::instance();
    return localizer ? localizer->translate(key) : std::string(key);
}

void showProjectError(const char* file, int line, const char* key)
{
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->errorPopup(file, line, translateKey("TEXT_ERROR"), translateKey(key));
}
} // namespace core
