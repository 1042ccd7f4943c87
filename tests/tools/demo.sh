#!/usr/bin/env bash
# The demo attaches and reads one simulated board of every kind.
source "$(dirname "$0")/common.sh"
tool=$1
expect 0 "5 of 5 boards attached and read back what the simulator holds" -- "$tool" demo
out=$("$tool" demo)
for what in "type 213, port board" "type 211, 32-channel port board" "type 321, PCI card, found by scanning" \
            "type 541, alternate-command-set board" "type 431, network unit with two modules"; do
  grep -qF "$what" <<<"$out" || { echo "FAIL: no table for '$what'"; failures=$((failures + 1)); }
done
if grep -q MISMATCH <<<"$out"; then echo "FAIL: a value did not match"; failures=$((failures + 1)); fi
expect 0 "Exit code 0 only if" -- "$tool" demo --help
expect 2 "takes no arguments" -- "$tool" demo extra
finish
