#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, in stages:
#   release     Release with GCC: every test, with the install, consumer and
#               Debian package tests;
#   sanitizers  Debug with GCC under AddressSanitizer and
#               UndefinedBehaviorSanitizer: every test;
#   threads     clang under ThreadSanitizer: everything built (clang's
#               warnings, the benchmarks too), the tests labelled threads run;
#   windows     Pelmora.dll cross-built for 32-bit and 64-bit Windows and
#               tested under Wine, and the Windows zip;
#   python      the Python package installed in a virtual environment and its
#               pytest suite;
#   fuzz        every fuzz target under libFuzzer for a short while (clang,
#               AddressSanitizer + UndefinedBehaviorSanitizer); the inputs
#               that ever broke one are replayed by every other stage's tests.
# Warnings are errors in all of them.
#
#   ./scripts/test.sh               every stage, in this order
#   ./scripts/test.sh STAGE...      only these (windows and python build the
#                                   Release build first if it is missing)
set -euo pipefail
cd "$(dirname "$0")/.."

all_stages=(release sanitizers threads windows python fuzz)
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=("${all_stages[@]}")
for stage in "${stages[@]}"; do
  case " ${all_stages[*]} " in
    *" $stage "*) ;;
    *) echo "test.sh: no stage '$stage' (stages: ${all_stages[*]})" >&2; exit 2 ;;
  esac
done

# Some tests run the product library and the tool on this machine's own
# root, to show that without declared port boards and without the family's
# cards nothing reaches the hardware.  On a machine with boards they could
# reach it: there the tests do not run at all.
if [ -e /etc/pelmora/ports.conf ]; then
  echo "test.sh: this machine declares port boards (/etc/pelmora/ports.conf); run the tests on one without boards" >&2
  exit 2
fi
for function in /sys/bus/pci/devices/*; do
  if [ "$(cat "$function/vendor" 2>/dev/null)" = 0x10b5 ] && [ "$(cat "$function/device" 2>/dev/null)" = 0x9050 ]; then
    echo "test.sh: this machine holds a PLX 9050 card ($function); run the tests on one without boards" >&2
    exit 2
  fi
done

"$(dirname "$0")/install-deps.sh" --windows

jobs=${PELMORA_JOBS:-$(nproc)}
own=(-G Ninja -DPELMORA_WERROR=ON -DPELMORA_BUILD_TESTS=ON -DPELMORA_BUILD_BENCH=ON -DPELMORA_BUILD_TOOLS=ON)

stage_started=0
begin_stage() {
  stage_started=$(date +%s)
  echo "==== stage $1"
}
end_stage() {
  echo "==== stage $1 passed in $(( $(date +%s) - stage_started )) s"
}

# The Release build: its own stage, and what the Windows and Python stages
# read the simulated units and the tool from.
build_release() {
  echo "== build (Release, GCC)"
  cmake -S . -B build "${own[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j "$jobs"
}

stage_release() {
  build_release
  echo "== tests"
  ctest --test-dir build --output-on-failure -j "$jobs"
}

stage_sanitizers() {
  echo "== build (Debug, GCC, AddressSanitizer + UndefinedBehaviorSanitizer)"
  cmake -S . -B build-asan "${own[@]}" -DCMAKE_BUILD_TYPE=Debug -DPELMORA_SANITIZE=address >/dev/null
  cmake --build build-asan -j "$jobs"
  echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"
}

stage_threads() {
  echo "== build (RelWithDebInfo, clang, ThreadSanitizer, benchmarks included)"
  cmake -S . -B build-tsan "${own[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_SANITIZE=thread \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build build-tsan -j "$jobs"
  echo "== tests labelled threads under ThreadSanitizer"
  # Without address-space randomisation: clang 14's ThreadSanitizer cannot
  # place its shadow memory on kernels that randomise with more bits.
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    setarch "$(uname -m)" -R ctest --test-dir build-tsan -L threads --no-tests=error --output-on-failure -j "$jobs"
}

# Tests that Wine itself has been seen to crash in, one per line with the
# reason after the name; only these are run a second time after a failure.
wine_known_crashes=tests/windows/wine-known-crashes.txt

wine_tests() {
  local dir=$1 failed=() known=() name
  echo "== Windows tests under Wine ($dir)"
  if env -u DISPLAY WINEDEBUG=-all ctest --test-dir "$dir" --output-on-failure -j "$jobs"; then
    return 0
  fi
  mapfile -t failed < <(sed 's/^[0-9]*://' "$dir/Testing/Temporary/LastTestsFailed.log")
  for name in "${failed[@]}"; do
    if ! grep -q "^$name " "$wine_known_crashes"; then
      echo "== $name failed under Wine and is not a known Wine crash: the stage fails"
      return 1
    fi
    known+=("$name")
  done
  for name in "${known[@]}"; do
    echo "== rerunning $name once: $(grep "^$name " "$wine_known_crashes" | cut -d' ' -f2-)"
    env -u DISPLAY WINEDEBUG=-all ctest --test-dir "$dir" --output-on-failure -R "^${name}\$" || return 1
  done
}

stage_windows() {
  [ -f build/CMakeCache.txt ] || build_release
  # Both DLLs share one Wine prefix, made by the first Wine test of the run
  # (quiet, no display).  The Release build provides the simulated unit that
  # the Windows tests read over loopback.
  local wine_prefix=$PWD/build-wine/prefix status=0 dir
  ./scripts/build-windows.sh -DPELMORA_WERROR=ON -DPELMORA_BUILD_TESTS=ON \
    -DPELMORA_WINE_PREFIX="$wine_prefix" -DPELMORA_HOST_BUILD_DIR="$PWD/build"
  for dir in build-win32 build-win64; do
    wine_tests "$dir" || status=1
  done
  # Let the prefix's wineserver finish before the stage ends.
  WINEPREFIX=$wine_prefix wineserver -w 2>/dev/null || true
  return $status
}

stage_python() {
  [ -f build/CMakeCache.txt ] || build_release
  ./scripts/test-python.sh build
}

stage_fuzz() {
  # About two minutes on two cores with the build: a smoke run that keeps
  # the targets working.  Longer campaigns: scripts/fuzz.sh -t SECONDS.
  ./scripts/fuzz.sh -t 10
}

for stage in "${stages[@]}"; do
  begin_stage "$stage"
  "stage_$stage"
  end_stage "$stage"
done
echo "==== passed: ${stages[*]}"
