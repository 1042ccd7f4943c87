#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#  - Release with GCC: every test, with the install, consumer and Debian
#    package tests;
#  - Debug with GCC under AddressSanitizer and UndefinedBehaviorSanitizer:
#    every test;
#  - clang under ThreadSanitizer: everything built (clang's warnings), the
#    tests labelled threads run;
#  - Pelmora.dll cross-built for 32-bit and 64-bit Windows and tested under
#    Wine, and the Windows zip.
# Warnings are errors in all of them.
set -euo pipefail
cd "$(dirname "$0")/.."

"$(dirname "$0")/install-deps.sh" --windows

jobs=${PELMORA_JOBS:-$(nproc)}
own=(-G Ninja -DPELMORA_WERROR=ON -DPELMORA_BUILD_TESTS=ON -DPELMORA_BUILD_BENCH=ON -DPELMORA_BUILD_TOOLS=ON)

echo "== build (Release, GCC)"
cmake -S . -B build "${own[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== build (Debug, GCC, AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan "${own[@]}" -DCMAKE_BUILD_TYPE=Debug -DPELMORA_SANITIZE=address >/dev/null
cmake --build build-asan -j "$jobs"
echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== build (RelWithDebInfo, clang, ThreadSanitizer)"
cmake -S . -B build-tsan "${own[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_SANITIZE=thread \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-tsan -j "$jobs"
echo "== tests labelled threads under ThreadSanitizer"
# Without address-space randomisation: clang 14's ThreadSanitizer cannot
# place its shadow memory on kernels that randomise with more bits.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  setarch "$(uname -m)" -R ctest --test-dir build-tsan -L threads --no-tests=error --output-on-failure -j "$jobs"

# Windows: both DLLs share one Wine prefix, made by the first Wine test of
# the run (quiet, no display).  The Release build above provides the
# simulated unit that the Windows tests read over loopback.
wine_prefix=$PWD/build-wine/prefix
windows_start=$(date +%s)
./scripts/build-windows.sh -DPELMORA_WERROR=ON -DPELMORA_BUILD_TESTS=ON \
  -DPELMORA_WINE_PREFIX="$wine_prefix" -DPELMORA_HOST_BUILD_DIR="$PWD/build"
for dir in build-win32 build-win64; do
  echo "== Windows tests under Wine ($dir)"
  # A test is run a second time only if it fails: Wine itself has been seen
  # to crash once in many runs in a test that the rerun then passed.
  env -u DISPLAY WINEDEBUG=-all ctest --test-dir "$dir" --output-on-failure -j "$jobs" --repeat until-pass:2
done
# Let the prefix's wineserver finish before the run ends.
WINEPREFIX=$wine_prefix wineserver -w 2>/dev/null || true
echo "== Windows part took $(( $(date +%s) - windows_start )) s"
