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
# A bench of more boards than the library has slots: the first 16 get one.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for i in $(seq 0 16); do printf '[[board]]\ntype = 213\naddress = 0x%x\n' $((0x200 + 16 * i)); done >"$dir/many.toml"
out=$("$tool" demo --bench "$dir/many.toml")
grep -qF "the bench has 17 boards and units; the first 16 have a slot" <<<"$out" && grep -q "^== slot 15:" <<<"$out" &&
  ! grep -q "^== slot 16:" <<<"$out" && grep -qF "16 of 16 boards attached" <<<"$out" &&
  echo "ok: a bench of 17 boards fills the 16 slots" || { echo "FAIL: 17 boards:"; echo "$out" | grep -E "^==|first|of 1"; failures=$((failures + 1)); }
expect 0 "Exit code 0 only if" -- "$tool" demo --help
expect 2 "takes no arguments" -- "$tool" demo extra
finish
