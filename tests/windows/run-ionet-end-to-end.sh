#!/usr/bin/env bash
# Runs the IoNet end-to-end tests of the Windows test program: starts the
# simulated IoNet unit (a Linux program) on a free loopback address, runs
# the Windows program under Wine with that address, and stops the unit.
# usage: run-ionet-end-to-end.sh BENCH_UNIT COMMAND... (COMMAND runs the
# Windows test program, e.g. env WINEPREFIX=... wine windows_tests.exe)
set -euo pipefail
bench=$1
shift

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
PELMORA_IONET_UNIT=$address "$@" --gtest_filter='IoNetEndToEnd.*' 2>&1 | tee "$work/tests.out" || status=$?
stop_unit
tail -n 1 "$work/unit.out"

if [ "$status" -ne 0 ]; then
  exit "$status"
fi
# Every test must have run for real: none skipped, and the unit served them.
if grep -q '^\[  SKIPPED \]' "$work/tests.out" || ! grep -q '^\[  PASSED  \] [1-9][0-9]* test' "$work/tests.out"; then
  echo "the IoNet end-to-end tests did not all run"
  exit 1
fi
served=$(sed -n 's/^served \([0-9]*\) requests$/\1/p' "$work/unit.out")
if [ -z "$served" ] || [ "$served" -eq 0 ]; then
  echo "the simulated unit served no request"
  exit 1
fi
