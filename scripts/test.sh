#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the
# normal build, then the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, then Pelmora.dll cross-built for 32-bit and
# 64-bit Windows and tested under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

"$(dirname "$0")/install-deps.sh" --windows

jobs=${PELMORA_JOBS:-$(nproc)}
echo "== build (release, warnings are errors)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== build (AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELMORA_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
echo "== tests under sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# Windows: both DLLs share one Wine prefix, made by the first Wine test of
# the run (quiet, no display).  The Linux build above provides the
# simulated unit that the Windows tests read over loopback.
wine_prefix=$PWD/build-wine/prefix
windows_start=$(date +%s)
./scripts/build-windows.sh -DPELMORA_WINE_PREFIX="$wine_prefix" -DPELMORA_HOST_BUILD_DIR="$PWD/build"
for dir in build-win32 build-win64; do
  echo "== Windows tests under Wine ($dir)"
  # A test is run a second time only if it fails: Wine itself has been seen
  # to crash once in many runs in a test that the rerun then passed.
  env -u DISPLAY WINEDEBUG=-all ctest --test-dir "$dir" --output-on-failure -j "$jobs" --repeat until-pass:2
done
# Let the prefix's wineserver finish before the run ends.
WINEPREFIX=$wine_prefix wineserver -w 2>/dev/null || true
echo "== Windows part took $(( $(date +%s) - windows_start )) s"
./scripts/test-python.sh build
