#!/usr/bin/env bash
# Sets up the machine, builds the program in release mode and runs it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

bash scripts/setup.sh

build="${HD_BUILD_DIR:-build/release}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DHD_BUILD_TESTS=OFF -DHD_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$(nproc)"

program="$build/bin/homedesign"
if [ -x "$program" ]; then
  exec "$program" "$@"
fi
echo "run: the libraries are built; the program itself is not built yet."
