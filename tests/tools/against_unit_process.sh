#!/usr/bin/env bash
# `pelmora unit` in one process; `pelmora info` and `pelmora read` in others
# attach to it over real UDP on loopback.
source "$(dirname "$0")/common.sh"
tool=$1
address=$(free_loopback)
log=$(mktemp)
"$tool" unit --listen "$address" --type 431 >"$log" 2>&1 &
unit=$!
trap 'kill -INT $unit 2>/dev/null; wait $unit 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 50); do grep -q serving "$log" && break; sleep 0.1; done
grep -q "serving $address port 4300" "$log" || { echo "FAIL: the unit did not start"; cat "$log"; exit 1; }

expect 0 "product identity  431" -- "$tool" info --type 431 --address "$address"
expect 0 "unit version      256" -- "$tool" info --type 431 --address "$address" --slot 9
expect 0 "    1234  " -- "$tool" read --type 431 --address "$address"
expect 0 "-0.000236" -- "$tool" read --type 431 --address "$address" --channel 2 --sensor-type 42

# The unit printed the requests it ran: the read-all of a 431 is one
# 43-byte request starting with the preamble.
sleep 0.2
grep -qE -- "-> .. .. 0A 30 75 06 B1 02 80 04 B0 02 58 03 10 00 06 B1 02 40 02 B0 02 05 06 B5 02 80 04 B4 02 58" "$log" \
  || { echo "FAIL: the unit did not print the read-all request"; failures=$((failures + 1)); }
kill -INT "$unit"
wait "$unit"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: the unit exited $status on SIGINT"; failures=$((failures + 1)); }
grep -q "stopped after" "$log" || { echo "FAIL: the unit did not stop cleanly"; failures=$((failures + 1)); }
trap - EXIT
rm -f "$log"
finish
