#include "RunTests.h"

#include <gtest/gtest.h>

namespace testsupport
{
int runAllTests()
{
    const int result = RUN_ALL_TESTS();
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (result == 0 && unit.Passed() && unit.successful_test_count() == 0 && unit.skipped_test_count() > 0)
        return HD_TEST_SKIP_EXIT_CODE;
    return result;
}
} // namespace testsupport
