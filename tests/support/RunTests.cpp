#include "RunTests.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport
{
namespace
{
// The code under test keeps scratch files with fixed names in the temporary
// folder, and ctest runs several test programs at once: each program works
// in a temporary folder of its own, removed with whatever it holds at the end.
class PrivateTemporaryFolder
{
public:
    PrivateTemporaryFolder()
    {
        std::error_code error;
        const std::filesystem::path shared = std::filesystem::temp_directory_path(error);
        std::string pattern = ((error ? std::filesystem::path("/tmp") : shared) / "hdrun_XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return;
        mFolder = pattern;
        if (const char* previous = std::getenv("TMPDIR"))
            mPrevious = previous;
        mHadPrevious = std::getenv("TMPDIR") != nullptr;
        ::setenv("TMPDIR", mFolder.c_str(), 1);
    }
    ~PrivateTemporaryFolder()
    {
        if (mFolder.empty())
            return;
        if (mHadPrevious)
            ::setenv("TMPDIR", mPrevious.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }
    PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
    PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;

private:
    std::string mFolder;
    std::string mPrevious;
    bool mHadPrevious = false;
};
} // namespace

int runAllTests()
{
    const PrivateTemporaryFolder temporary;
    const int result = RUN_ALL_TESTS();
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (result == 0 && unit.Passed() && unit.successful_test_count() == 0 && unit.skipped_test_count() > 0)
        return HD_TEST_SKIP_EXIT_CODE;
    return result;
}
} // namespace testsupport
