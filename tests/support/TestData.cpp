/*
 * Answers, from environment variables and the file system, what the skip-or-fail macros need to
 * know: where reference data lies, whether its absence is a failure, and why no OpenGL context
 * exists.
 */
#include "TestData.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace testsupport
{
std::string testDataRoot()
{
    const char* fromEnv = std::getenv("HD_TESTDATA_DIR");
    if (fromEnv && *fromEnv)
        return fromEnv;
    return HD_TESTDATA_DIR;
}

std::string findTestData(const std::string& subFolder)
{
    const std::string path = testDataRoot() + "/" + subFolder;
    struct stat info;
    // A plain file of that name counts as absent too, since the callers expect a folder.
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::string();
    return path;
}

bool testDataRequired()
{
    const char* ci = std::getenv("CI");
    if (!ci || !*ci)
        return false;
    const std::string value(ci);
    return value != "false" && value != "0";
}

std::string missingGLContextReason()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "no display for an OpenGL context (DISPLAY is not set)";
    return std::string("no OpenGL context on display ") + display;
}

bool readFile(const std::string& path, std::string& bytes)
{
    // On a failed open `bytes` keeps its old content; an empty file succeeds and leaves it empty.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
} // namespace testsupport
