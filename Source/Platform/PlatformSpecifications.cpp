#include "Platform/PlatformSpecifications.h"

#include "Platform/Logger.h"
#include "Utilities/StringUtils.h"

#include <boost/filesystem/operations.hpp>
#include <boost/system/error_code.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

bool consoleOutputEnabled = false;

namespace platform
{
namespace
{
PlatformSpecifications* gInstance = nullptr;

// Console colours by level, DEBUG to ERROR: blue on white, green, cyan, dark
// yellow twice, red twice. FATAL and unknown levels keep the current colour.
const char* const kLevelColours[] = {
    "\033[34;107m", "\033[32m", "\033[36m", "\033[33m", "\033[33m", "\033[31m", "\033[31m",
};
const char kDefaultColour[] = "\033[0m";

std::string systemTemporaryDirectory()
{
    boost::system::error_code error;
    const boost::filesystem::path path = boost::filesystem::temp_directory_path(error);
    std::string text = error ? std::string("/tmp") : path.generic_string();
    text = utilities::replaceAll(text, "\\", "/");
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// True when the path is a real directory (not a symbolic link) that belongs to
// this user and that nobody else may enter.
bool isPrivateDirectory(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    if ((info.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}
} // namespace

PlatformSpecifications::PlatformSpecifications()
{
    gInstance = this;
}

PlatformSpecifications::~PlatformSpecifications()
{
    if (gInstance == this)
        gInstance = nullptr;
}

PlatformSpecifications* PlatformSpecifications::instance()
{
    return gInstance;
}

void PlatformSpecifications::forwardLog(const char*, ...) {}

void PlatformSpecifications::forwardTaggedLog(const std::string&, int32_t, const char*, ...) {}

void PlatformSpecifications::consoleOutput(int32_t level, const char* text)
{
    if (!consoleOutputEnabled || !text)
        return;
    const bool terminal = isatty(STDOUT_FILENO) == 1;
    const uint32_t index = static_cast<uint32_t>(level);
    if (terminal && index < sizeof(kLevelColours) / sizeof(kLevelColours[0]))
        std::fputs(kLevelColours[index], stdout);
    std::fputs(text, stdout);
    if (terminal)
        std::fputs(kDefaultColour, stdout);
    std::fflush(stdout);
}

std::string PlatformSpecifications::temporaryPath() const
{
    // The system folder is shared by all users, so files with fixed names
    // directly in it could be pre-created or redirected by someone else.
    const std::string base = systemTemporaryDirectory();
    const std::string path = base + "/Casabloc_" + std::to_string(geteuid());
    if (mkdir(path.c_str(), 0700) == 0 || isPrivateDirectory(path))
        return path;

    // The name is taken by something this user does not own: use a private
    // folder with an unpredictable name instead, made once per run.
    static std::mutex sMutex;
    static std::string sFallback;
    std::lock_guard<std::mutex> lock(sMutex);
    if (sFallback.empty())
    {
        std::string pattern = path + "_XXXXXX";
        if (mkdtemp(pattern.data()))
            sFallback = pattern;
        Logger::log(Logger::instance(), eLogLevelError, __FILE__, __LINE__,
                    "Temporary folder \"%s\" is not private to this user, using \"%s\"",
                    path.c_str(), sFallback.c_str());
    }
    return sFallback.empty() ? base : sFallback;
}
} // namespace platform
