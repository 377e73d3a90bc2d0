#!/usr/bin/env bash
# Sets up the machine, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole test suite.
#
# HD_TEST_OPTIMISED=1 instead builds the tests the way the program is built,
# optimised and without sanitizers, into build/rel, and runs the same suite
# there: the sanitizers delay the reuse of freed memory and so can hide a
# test that compares the address of a destroyed object.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

bash scripts/setup.sh

optimised=0
case "${HD_TEST_OPTIMISED:-0}" in 0 | false | "") ;; *) optimised=1 ;; esac
if [ "$optimised" = 1 ]; then
  build="${HD_BUILD_DIR:-build/rel}"
else
  build="${HD_BUILD_DIR:-build/test}"
fi
jobs="${HD_JOBS:-$(nproc)}"
werror=OFF
# The benchmark programs are built here to keep them compiling; CI leaves them
# out (a seventh of a cold build's compile time on two cores), so a change
# that breaks one shows in the developer's own run of this script.
benchmarks=ON
# CI builds cold on two cores: there the libraries and tests carry no line
# tables (a quarter of a library batch's compile time, and a build folder a
# few gigabytes smaller); its sanitizer traces still name every function.
debug=-g1
# Every undefined-behaviour check runs in a developer's own run of this script.
# CI leaves out four whose instrumentation is a fifth of a library batch's and
# two fifths of a test batch's compile time, and which guard against faults the
# address sanitizer already stops or that this platform's hardware tolerates:
# null (a null dereference is reported by the address sanitizer as a crash
# with its stack), alignment (x86 reads unaligned data), vptr (a call through an
# object of the wrong dynamic type; a destroyed object's use is still caught)
# and pointer-overflow (pointer arithmetic that wraps).
ubsan_skip=""
if [ -n "${CI:-}" ] && [ "${CI}" != "false" ] && [ "${CI}" != "0" ]; then
  werror=ON
  benchmarks=OFF
  debug=-g0
  ubsan_skip="vptr,alignment,null,pointer-overflow"
fi

# intercept_tls_get_addr=0: the runtime's thread-local-storage hook (GCC 12)
# takes a block that happens to start 16 bytes into a page for an old glibc
# header and reads its start and size from the two words before it; the leak
# checker then scans that made-up range and its tracer crashes after every test
# has passed. Without the hook the checker still scans static TLS.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_init_order=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
# Qt programs in tests never need a real screen unless they ask for one.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

start=$(date +%s)
if [ "$optimised" = 1 ]; then
  # The build type's own flags (-O2 -g), no sanitizer, no benchmarks. The
  # sanitized build is the one that holds warnings as errors: -O2's flow
  # analysis adds false alarms of its own inside inlined code.
  cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHD_SANITIZE=OFF -DHD_WERROR=OFF \
    -DHD_BUILD_TESTS=ON -DHD_BUILD_BENCHMARKS=OFF
else
  # -Og: the libraries and the program compile in about half the time of -O1
  # (the geometry library's boolean operations most of all) and the sanitized
  # tests run as fast, since the sanitizers' checks dominate either way. With
  # line tables (-g1) the sanitizers' stack traces name the file and line of
  # every frame.
  cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-Og $debug -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-Og $debug -DNDEBUG" \
    -DHD_SANITIZE=ON -DHD_SANITIZE_SKIP="$ubsan_skip" -DHD_WERROR="$werror" \
    -DHD_BUILD_TESTS=ON -DHD_BUILD_BENCHMARKS="$benchmarks"
fi
cmake --build "$build" -j "$jobs"
echo "test: build took $(( $(date +%s) - start )) s"

# Tests that need a GL context or a window get one from a virtual X server.
# -noreset: by default the server resets whenever its last client leaves, and
# a test process that connects during the reset loses its connection (under
# load about one connection in a hundred), failing a GL or window test.
# Each suite is stopped after 40 minutes: a loaded machine can make a long
# suite of the program's rows take far more than its usual time, and only a
# hang, not slowness, should fail it; a hung suite still ends inside the 90
# minutes CI gives the whole command.
run_ctest=(ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 2400)
start=$(date +%s)
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "${run_ctest[@]}"
else
  "${run_ctest[@]}"
fi
echo "test: tests took $(( $(date +%s) - start )) s"
