#!/usr/bin/env bash
# Sets up the machine, builds the program in release mode and runs it.
# Without a display the program runs on a virtual X server with Mesa's
# software renderer: once it tells that its view is ready, a screenshot is
# saved (its path is printed), the program is asked to end (SIGTERM), and the
# script returns the program's exit status.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The headless run itself, inside the virtual X server (see the end).
headless_run() {
  local program="$1" shot="$2"
  shift 2
  local log
  log="$(mktemp)"
  "$program" -console "$@" >"$log" 2>&1 &
  local pid=$!
  # Waits on the program's own signs of life, each bounded.
  local waited=0
  until grep -q "ApplicationWrapper::engineInit" "$log"; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$waited" -ge 1200 ]; then
      echo "run: the program did not reach its first frame; its output:" >&2
      tail -n 40 "$log" >&2
      kill -KILL "$pid" 2>/dev/null || true
      wait "$pid" || true
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  local window=""
  waited=0
  until [ -n "$window" ] || [ "$waited" -ge 600 ]; do
    window="$(xdotool search --onlyvisible --name '^Casabloc$' 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] || sleep 0.1
    waited=$((waited + 1))
  done
  # The program tells when its view shows the plan: the screen is saved
  # after it, not on the loading frames before. The frames after the line
  # may come late on a busy machine: the window is looked at every second
  # until it stays the same for three looks in a row (at most a minute).
  waited=0
  until grep -q "View ready" "$log"; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$waited" -ge 1200 ]; then
      echo "run: the program did not tell that its view is ready; the screen is saved as it is" >&2
      break
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  local previous="$shot.previous.png"
  local same=0
  waited=0
  while [ -n "$window" ] && [ "$same" -lt 2 ] && [ "$waited" -lt 60 ]; do
    import -window "$window" "$shot"
    if [ -f "$previous" ] && [ "$(compare -metric AE "$shot" "$previous" null: 2>&1 || true)" = "0" ]; then
      same=$((same + 1))
    else
      same=0
    fi
    cp "$shot" "$previous"
    sleep 1
    waited=$((waited + 1))
  done
  rm -f "$previous"
  import -window root "$shot"
  echo "$shot"
  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  rm -f "$log"
  return "$status"
}

if [ "${1:-}" = "--headless-run" ]; then
  shift
  headless_run "$@"
  exit $?
fi

cd "$here"

bash scripts/setup.sh

build="${HD_BUILD_DIR:-build/release}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DHD_BUILD_TESTS=OFF -DHD_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$(nproc)"

program="$here/$build/bin/homedesign"
if [ -n "${DISPLAY:-}" ]; then
  exec "$program" "$@"
fi
shot="${HD_SCREENSHOT:-$(mktemp -d)/homedesign.png}"
export LIBGL_ALWAYS_SOFTWARE=1
exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" bash "$here/scripts/run.sh" --headless-run "$program" "$shot" "$@"
