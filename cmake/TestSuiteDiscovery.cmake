# Run by ctest before it runs anything (see hd_register_test_suites): lists the
# suites of one test program and registers one test per suite, so that a suite's
# tests share one process. Starting a sanitized test program costs far more than
# most tests do, so a process per test would spend most of the run starting up.
#
# Inputs: HD_TEST_PROGRAM, HD_TEST_PREFIX, HD_TEST_LABEL, HD_TEST_WORKDIR,
#         HD_CMAKE, HD_TEST_SKIP_EXIT_CODE, HD_TEST_LIST (the generated file of
#         add_test lines, cached until the program is rebuilt).

if(NOT EXISTS "${HD_TEST_PROGRAM}")
  # Not built (a partial build): name it as a failing test rather than hide it.
  add_test("${HD_TEST_PREFIX}NOT_BUILT" "${HD_TEST_PROGRAM}")
  return()
endif()

if(NOT EXISTS "${HD_TEST_LIST}" OR "${HD_TEST_PROGRAM}" IS_NEWER_THAN "${HD_TEST_LIST}")
  # Listing runs no test: leak checks would only report what the program's own
  # start-up leaves behind, and Qt needs no screen for it.
  set(listing_env ASAN_OPTIONS=detect_leaks=0)
  if(NOT DEFINED ENV{QT_QPA_PLATFORM})
    list(APPEND listing_env QT_QPA_PLATFORM=offscreen)
  endif()
  execute_process(
    COMMAND "${HD_CMAKE}" -E env ${listing_env} "${HD_TEST_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${HD_TEST_WORKDIR}"
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_errors
    RESULT_VARIABLE status
    TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(WARNING "Listing the tests of ${HD_TEST_PROGRAM} failed (${status}):\n${listing}\n${listing_errors}")
    add_test("${HD_TEST_PREFIX}NOT_LISTED" "${HD_TEST_PROGRAM}" --gtest_list_tests)
    return()
  endif()

  # A suite line starts in the first column and ends with a dot, possibly followed
  # by a comment on its type parameter ("Typed/0.  # TypeParam = int").
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(content "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(suite MATCHES "^DISABLED_" OR suite MATCHES "/DISABLED_")
        continue()
      endif()
      set(name "${HD_TEST_PREFIX}${suite}")
      string(APPEND content
        "add_test([=[${name}]=] [=[${HD_TEST_PROGRAM}]=] [=[--gtest_filter=${suite}.*]=])\n"
        "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [=[${HD_TEST_WORKDIR}]=]"
        " LABELS [=[${HD_TEST_LABEL}]=]"
        # A suite whose every test skipped (no display, no shared data) exits with
        # this code and is reported as skipped; one passing test makes it pass,
        # one failing test makes it fail.
        " SKIP_RETURN_CODE ${HD_TEST_SKIP_EXIT_CODE})\n")
    endif()
  endforeach()
  file(WRITE "${HD_TEST_LIST}.tmp" "${content}")
  file(RENAME "${HD_TEST_LIST}.tmp" "${HD_TEST_LIST}")
endif()

include("${HD_TEST_LIST}")
