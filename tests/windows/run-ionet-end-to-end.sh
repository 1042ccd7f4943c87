#!/usr/bin/env bash
# Runs the network tests under Wine: starts two simulated IoNet units (Linux
# programs) on free loopback addresses, the bench unit and a silent one,
# runs the Windows test program's IoNetEndToEnd, IoNetHostStates and
# SilentNetworkUnit tests and the documented example against them, and stops
# the units.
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

# The silent unit's count of requests: 3 tries of one command, then two
# reset attempts of 3 tries each.
silent_requests_expected=9

work=$(mktemp -d)
unit_pids=()
stop_units() {
  for pid in "${unit_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  unit_pids=()
}
trap 'stop_units; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# start_unit NAME [--silent]: starts a unit (it ends by itself after 120 s
# should this script be killed) and sets $address to its address.
start_unit() {
  local name=$1
  shift
  "$bench" "$@" 120 >"$work/$name.out" 2>&1 &
  local pid=$!
  unit_pids+=("$pid")
  address=""
  for _ in $(seq 100); do
    address=$(grep -m1 -E '^127\.[0-9]+\.[0-9]+\.[0-9]+$' "$work/$name.out" || true)
    [ -n "$address" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the simulated $name unit did not start:"
  cat "$work/$name.out"
  exit 1
}
start_unit bench
bench_address=$address
start_unit silent --silent
silent_address=$address
echo "simulated IoNet units: bench (type 431) on $bench_address, silent on $silent_address"

status=0
PELMORA_IONET_UNIT=$bench_address PELMORA_SILENT_UNIT=$silent_address \
  "${wine[@]}" "$test_program" --gtest_filter='IoNetEndToEnd.*:IoNetHostStates.*:SilentNetworkUnit.*' >"$work/tests.out" 2>&1 ||
  status=$?
cat "$work/tests.out"
[ "$status" -eq 0 ] || fail "the network tests failed ($status)"
# Every test must have run for real: none skipped.
if grep -q '^\[  SKIPPED \]' "$work/tests.out" || ! grep -q '^\[  PASSED  \] [1-9][0-9]* test' "$work/tests.out"; then
  fail "the network tests did not all run"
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
  "${wine[@]}" "$example" 431 "$bench_address" >"$work/example.raw" 2>&1 || example_status=$?
  # A Windows program's text output ends its lines with CR LF.
  tr -d '\r' <"$work/example.raw" >"$work/example.out"
  sed "s/^/$name: /" "$work/example.out"
  [ "$example_status" -eq 0 ] || fail "$name exited with $example_status"
  grep -qx 'firmware version 291, status 0x[0-9A-F]*, fault flags 0x00' "$work/example.out" ||
    fail "$name: no firmware version 291 without faults"
  [ "$(grep '^channel' "$work/example.out")" = "$expected" ] || fail "$name: channel values differ from the bench"
done

stop_units
tail -n 1 "$work/bench.out" "$work/silent.out"
served=$(sed -n 's/^served \([0-9]*\) requests$/\1/p' "$work/bench.out")
if [ -z "$served" ] || [ "$served" -eq 0 ]; then
  fail "the bench unit served no request"
fi
received=$(sed -n 's/^received \([0-9]*\) requests$/\1/p' "$work/silent.out")
[ "$received" = "$silent_requests_expected" ] ||
  fail "the silent unit had ${received:-no} requests, expected $silent_requests_expected (3 tries per request)"
[ "$failures" -eq 0 ]
