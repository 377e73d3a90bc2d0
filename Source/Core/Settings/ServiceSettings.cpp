/*
 * Turns a deployment text of keys and values into a map and answers lookups in it. load() chooses
 * the path, read() fetches the text and parse() fills the map, each handing over to the next. A
 * missing or unreadable file gives an object without values instead of an error, so a caller
 * notices the gap only when it asks for a key.
 */
#include "Core/Settings/ServiceSettings.h"

#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <cstdlib>
#include <sstream>

namespace core
{
namespace
{
// Carriage returns are stripped too, because getline leaves them at the end of lines written with
// Windows line ends.
std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}
} // namespace

ServiceSettings ServiceSettings::load()
{
    std::string path;
    const char* named = std::getenv(kPathVariable);
    // A variable set to nothing counts as unset. One that names a file wins even when that file
    // does not exist: the storage folder is not tried after it.
    if (named && *named)
        path = named;
    else if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        path = platform->internalStoragePath() + kFileName;
    if (path.empty() || !platform::FileHelper::fileExists(path))
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "No service settings file at \"%s\"",
                       path.c_str());
        return ServiceSettings();
    }
    return read(path);
}

ServiceSettings ServiceSettings::read(const std::string& path)
{
    std::string text;
    if (!platform::FileHelper::readFile(path, text))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't read service settings \"%s\"",
                       path.c_str());
        return ServiceSettings();
    }
    return parse(text);
}

ServiceSettings ServiceSettings::parse(const std::string& text)
{
    ServiceSettings settings;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        const std::string content = trimmed(line);
        if (content.empty() || content[0] == '#')
            continue;
        const size_t equals = content.find('=');
        // A line without "=" gets an empty key, so the one test below rejects both "text" and "=
        // text".
        const std::string key = equals == std::string::npos ? std::string() : trimmed(content.substr(0, equals));
        if (key.empty())
        {
            // The line is not quoted: it may hold a secret.
            utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                           "Service settings line %d is not \"key = value\"", number);
            continue;
        }
        // Only the first "=" splits, so "a = b=c" stores "b=c" under "a". A key given twice keeps
        // its last value.
        settings.mValues[key] = trimmed(content.substr(equals + 1));
    }
    return settings;
}

std::string ServiceSettings::value(const std::string& key) const
{
    const auto found = mValues.find(key);
    return found == mValues.end() ? std::string() : found->second;
}

bool ServiceSettings::require(const std::string& key, std::string& out) const
{
    out = value(key);
    if (!out.empty())
        return true;
    utilities::log(eLogLevelError, __FILE__, __LINE__, "Service setting \"%s\" is missing", key.c_str());
    return false;
}

int ServiceSettings::transferTimeout() const
{
    const std::string text = value(kTransferTimeout);
    char* end = nullptr;
    const long milliseconds = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number: "30s" stops at the "s" and gives the default. The upper
    // bound of 86400000, one day, fits an int, so the cast below cannot overflow.
    if (text.empty() || *end != '\0' || milliseconds <= 0 || milliseconds > 24L * 3600 * 1000)
        return kDefaultTransferTimeout;
    return static_cast<int>(milliseconds);
}
} // namespace core
