#!/usr/bin/env bash
# The main job: builds if needed, then shows the library on the simulated bench.
set -euo pipefail
cd "$(dirname "$0")/.."
"$(dirname "$0")/install-deps.sh"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what the demo needs: the tool (with the library and the simulator).
cmake --build build -j "$(nproc)" --target pelmora_tool >/dev/null
exec build/tools/pelmora demo
