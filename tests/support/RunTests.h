#pragma once

namespace testsupport
{
// Runs the registered GoogleTest tests and gives the program's exit code:
// RUN_ALL_TESTS()'s, except that a run where every test skipped (no display,
// no shared data) and none failed exits with HD_TEST_SKIP_EXIT_CODE, which
// ctest reports as skipped. Telling a skip from the output would also match
// a run whose every test failed, and hide it.
int runAllTests();
} // namespace testsupport
