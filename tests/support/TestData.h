#pragma once

#include <string>

namespace testsupport
{
// Folder of the shared reference files (a build setting, overridable at run
// time with HD_TESTDATA_DIR).
std::string testDataRoot();

// Path of one data folder below the root, or an empty string when it is absent.
std::string findTestData(const std::string& subFolder);

// True when missing reference data is a failure rather than a reason to skip:
// in CI (environment CI set to anything but "false" or "0"), where the data must be there.
bool testDataRequired();

// Reads a whole file; false when it cannot be opened or read completely.
bool readFile(const std::string& path, std::string& bytes);

// Why no OpenGL context could be made: no display at all, or none on the named display.
std::string missingGLContextReason();
} // namespace testsupport

// Declares `var` holding the path of the reference folder `sub`. Where the folder
// is absent the test is skipped with a message, except in CI, where it fails.
#define HD_REQUIRE_TESTDATA(var, sub)                                                   \
    const std::string var = ::testsupport::findTestData(sub);                           \
    if (var.empty())                                                                    \
    {                                                                                   \
        if (::testsupport::testDataRequired())                                          \
            FAIL() << "reference data '" << (sub) << "' not found under "              \
                   << ::testsupport::testDataRoot() << " (required in CI)";             \
        else                                                                            \
            GTEST_SKIP() << "reference data '" << (sub) << "' not found under "         \
                         << ::testsupport::testDataRoot();                              \
    }

// Goes on only when the program's display and tools are ready; skipped with
// the reason where they are not installed, except in CI.
#define HD_REQUIRE_PROGRAM_DISPLAY(ready, reason)                                      \
    if (!(ready))                                                                      \
    {                                                                                  \
        if (::testsupport::testDataRequired())                                         \
            FAIL() << (reason) << " (required in CI)";                                 \
        else                                                                           \
            GTEST_SKIP() << (reason);                                                  \
    }

// A test whose outside tool was not found at configure time: skipped in a
// user's clone, failed in CI.
#define HD_REQUIRE_TOOL(path, name)                                                \
    if (std::string(path).empty())                                                 \
    {                                                                              \
        if (::testsupport::testDataRequired())                                     \
            FAIL() << name " not found (required in CI)";                          \
        else                                                                       \
            GTEST_SKIP() << name " not found";                                     \
    }

// Goes on only when `made` (whether the test could make its OpenGL context) holds.
// Without a display or a context the test is skipped with a message, except in CI,
// where the build provides a virtual display and a missing context is a failure.
#define HD_REQUIRE_GL_CONTEXT(made)                                                     \
    if (!(made))                                                                        \
    {                                                                                   \
        if (::testsupport::testDataRequired())                                          \
            FAIL() << ::testsupport::missingGLContextReason() << " (required in CI)";    \
        else                                                                            \
            GTEST_SKIP() << ::testsupport::missingGLContextReason();                    \
    }
