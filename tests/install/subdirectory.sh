#!/usr/bin/env bash
# tests/consumer with the source tree added by add_subdirectory: Pelmora
# configures neither tests nor benchmarks nor tools (GoogleTest and Google
# Benchmark are never looked for), and the consumer runs with the library
# of its own build.
#   subdirectory.sh SETTINGS
source "$(dirname "$0")/common.sh"
build=$PELMORA_WORK/subdirectory
configure_consumer "$build" -DPELMORA_CONSUME=subdirectory -DPELMORA_SOURCE_DIR="$PELMORA_SOURCE_DIR" ||
  { echo "FAIL: configure with add_subdirectory"; exit 1; }
check "GoogleTest and Google Benchmark not looked for" none grep -qE '^(GTest|benchmark)_DIR' "$build/CMakeCache.txt"
"$PELMORA_CMAKE" --build "$build" --target help >"$build/targets.txt"
check "the library is a target" grep -qE '(^|/)pelmora:' "$build/targets.txt"
for target in pelmora_tool pelmora_sim pelmora_ionet_unit core_tests shared_library_tests conversion_bench install package; do
  check "no target $target" none grep -qE "(^|/)$target:" "$build/targets.txt"
done
if "$PELMORA_CMAKE" --build "$build" -j 2 >"$build.build.log" 2>&1; then
  start_unit "$PELMORA_UNIT"
  run_consumer "$build/pelmora-consumer" "$build/pelmora"
else
  cat "$build.build.log"
  echo "FAIL: the consumer did not build with add_subdirectory"
  failures=$((failures + 1))
fi
finish
