#!/usr/bin/env bash
# tests/consumer with the source tree added by add_subdirectory and no
# Pelmora option given: Pelmora configures neither tests nor benchmarks nor
# tools (GoogleTest and Google Benchmark are never looked for), gives both
# Pelmora::pelmora and Pelmora::pelmora-sim, and the consumer runs with the
# library of its own build, linked with either.
#   subdirectory.sh SETTINGS
source "$(dirname "$0")/common.sh"
for library in pelmora pelmora-sim; do
  build=$PELMORA_WORK/subdirectory-$library
  configure_consumer "$build" -DPELMORA_CONSUME=subdirectory -DPELMORA_CONSUME_LIBRARY="$library" \
      -DPELMORA_SOURCE_DIR="$PELMORA_SOURCE_DIR" ||
    { echo "FAIL: configure with add_subdirectory, Pelmora::$library"; failures=$((failures + 1)); continue; }
  check "GoogleTest and Google Benchmark not looked for" none grep -qE '^(GTest|benchmark)_DIR' "$build/CMakeCache.txt"
  "$PELMORA_CMAKE" --build "$build" --target help >"$build/targets.txt"
  check "the library is a target" grep -qE '(^|/)pelmora:' "$build/targets.txt"
  check "the simulated library is a target" grep -qE '(^|/)pelmora_sim_library:' "$build/targets.txt"
  for target in pelmora_tool pelmora_ionet_unit core_tests shared_library_tests conversion_bench install package; do
    check "no target $target" none grep -qE "(^|/)$target:" "$build/targets.txt"
  done
  if "$PELMORA_CMAKE" --build "$build" -j 2 >"$build.build.log" 2>&1; then
    [ -n "$unit_pid" ] || start_unit "$PELMORA_UNIT"
    run_consumer "$build/pelmora-consumer" "$build/pelmora" "$library"
  else
    cat "$build.build.log"
    echo "FAIL: the consumer did not build with add_subdirectory, Pelmora::$library"
    failures=$((failures + 1))
  fi
done
finish
