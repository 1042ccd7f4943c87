#!/usr/bin/env bash
# The main job: builds if needed, then shows the library on the simulated bench.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what the tool is built with: no test libraries.
"$PWD/scripts/install-deps.sh"
# Only what the demo needs, the tool (with the library and the simulator).
# A new build directory is configured without tests and benchmarks; one
# that ./scripts/test.sh made is used as it is.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMORA_BUILD_TESTS=OFF -DPELMORA_BUILD_BENCH=OFF >/dev/null
fi
cmake --build build -j "${PELMORA_JOBS:-$(nproc)}" --target pelmora_tool >/dev/null
exec build/tools/pelmora demo
