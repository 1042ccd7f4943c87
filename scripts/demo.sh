#!/usr/bin/env bash
# The main job: builds if needed, then shows the library on the simulated bench.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what the tool is built with: no test libraries.
"$PWD/scripts/install-deps.sh"
# Only what the demo needs, the tool (with the library and the simulator).
# A new build directory is configured without tests and benchmarks; one
# that ./scripts/test.sh made is used as it is.
jobs=${PELMORA_JOBS:-$(nproc)}
if [ ! -f build/CMakeCache.txt ]; then
  echo "demo: configuring a Release build in build/ (first run only)" >&2
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMORA_BUILD_TESTS=OFF -DPELMORA_BUILD_BENCH=OFF >/dev/null
fi
# A first build takes about a minute; later runs rebuild only what changed.
if [ ! -x build/tools/pelmora ]; then
  echo "demo: building the pelmora tool in build/ with $jobs parallel jobs (PELMORA_JOBS sets how many);" \
       "a first build takes about a minute" >&2
else
  echo "demo: bringing build/tools/pelmora up to date ($jobs parallel jobs; PELMORA_JOBS sets how many)" >&2
fi
cmake --build build -j "$jobs" --target pelmora_tool >/dev/null
echo "demo: running build/tools/pelmora demo" >&2
exec build/tools/pelmora demo
