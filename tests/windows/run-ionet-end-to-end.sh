#!/usr/bin/env bash
# Runs the IoNet end-to-end tests under Wine: starts the simulated IoNet
# unit (a Linux program) on a free loopback address, runs the Windows test
# program's IoNetEndToEnd tests and the documented example against it, and
# stops the unit.
# usage: run-ionet-end-to-end.sh BENCH_UNIT TEST_PROGRAM [EXAMPLE...] -- WINE...
set -euo pipefail
bench=$1 test_program=$2
shift 2
examples=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  examples+=("$1")
  shift
done
[ "${1:-}" = "--" ] || { echo "usage: $0 BENCH_UNIT TEST_PROGRAM [EXAMPLE...] -- WINE..."; exit 2; }
shift
wine=("$@")

work=$(mktemp -d)
unit_pid=""
stop_unit() {
  if [ -n "$unit_pid" ]; then
    kill "$unit_pid" 2>/dev/null || true
    wait "$unit_pid" 2>/dev/null || true
    unit_pid=""
  fi
}
trap 'stop_unit; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The unit ends by itself after 120 s should this script be killed.
"$bench" 120 >"$work/unit.out" 2>&1 &
unit_pid=$!
address=""
for _ in $(seq 100); do
  address=$(grep -m1 -E '^127\.[0-9]+\.[0-9]+\.[0-9]+$' "$work/unit.out" || true)
  [ -n "$address" ] && break
  kill -0 "$unit_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$address" ]; then
  echo "the simulated IoNet unit did not start:"
  cat "$work/unit.out"
  exit 1
fi
echo "simulated IoNet unit (type 431) on $address"

status=0
PELMORA_IONET_UNIT=$address "${wine[@]}" "$test_program" --gtest_filter='IoNetEndToEnd.*' >"$work/tests.out" 2>&1 ||
  status=$?
cat "$work/tests.out"
[ "$status" -eq 0 ] || fail "the IoNetEndToEnd tests failed ($status)"
# Every test must have run for real: none skipped.
if grep -q '^\[  SKIPPED \]' "$work/tests.out" || ! grep -q '^\[  PASSED  \] [1-9][0-9]* test' "$work/tests.out"; then
  fail "the IoNetEndToEnd tests did not all run"
fi

# The example resets the board and prints all 16 channels in the units of
# the sensor type every channel has after a reset (0.0005 per count), from
# the bench's raw counts (host/IoNetBench.h).
expected=$(awk 'BEGIN {
  for (c = 0; c < 16; c++) {
    raw = c < 8 ? 1000 + 257 * c : -300 - 129 * (c - 8)
    printf "channel %2d: %.4f\n", c, raw * 0.0005
  }
}')
for example in "${examples[@]}"; do
  name=$(basename "$example")
  example_status=0
  "${wine[@]}" "$example" 431 "$address" >"$work/example.raw" 2>&1 || example_status=$?
  # A Windows program's text output ends its lines with CR LF.
  tr -d '\r' <"$work/example.raw" >"$work/example.out"
  sed "s/^/$name: /" "$work/example.out"
  [ "$example_status" -eq 0 ] || fail "$name exited with $example_status"
  grep -qx 'firmware version 291, status 0x[0-9A-F]*, fault flags 0x00' "$work/example.out" ||
    fail "$name: no firmware version 291 without faults"
  [ "$(grep '^channel' "$work/example.out")" = "$expected" ] || fail "$name: channel values differ from the bench"
done

stop_unit
tail -n 1 "$work/unit.out"
served=$(sed -n 's/^served \([0-9]*\) requests$/\1/p' "$work/unit.out")
if [ -z "$served" ] || [ "$served" -eq 0 ]; then
  fail "the simulated unit served no request"
fi
[ "$failures" -eq 0 ]
