#!/usr/bin/env bash
# The main job: builds if needed, then shows the library on the simulated bench.
set -euo pipefail
cd "$(dirname "$0")/.."
"$(dirname "$0")/install-deps.sh"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
if [ -x build/tools/pelmora ]; then
  exec build/tools/pelmora demo
fi
echo "libpelmora.so exports:"
nm -D --defined-only build/libpelmora.so | awk '{print "  " $3}'
