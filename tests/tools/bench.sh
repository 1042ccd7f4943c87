#!/usr/bin/env bash
# Bench files on the command line: 'pelmora bench check', and --bench for
# demo, read, info and unit.
source "$(dirname "$0")/common.sh"
tool=$1
example="$(dirname "$0")/../../docs/examples/bench.toml"
dir=$(mktemp -d)
unit_pid=""
trap '[ -n "$unit_pid" ] && kill $unit_pid 2>/dev/null; wait 2>/dev/null; rm -rf "$dir"' EXIT

expect 0 "usage: pelmora bench check FILE" -- "$tool" bench --help
expect 2 "needs 'check FILE'" -- "$tool" bench
expect 2 "unknown action 'lint'" -- "$tool" bench lint "$example"
expect 2 "'check' takes one FILE" -- "$tool" bench check
expect 0 "board type 321 (PCI card, 16 channels) on bus 1 slot 4" -- "$tool" bench check "$example"
expect 0 "channel 1: sine, offset 0, amplitude 8000, period 2 s, phase 0" -- "$tool" bench check "$example"
expect 0 "fault: slow_reply from 10 s for 2 s" -- "$tool" bench check "$example"
expect 0 "unit type 431 (network unit, 2 modules, 16 channels) at 127.0.0.2" -- "$tool" bench check "$example"

# A bad file: every problem, FILE:LINE:COLUMN each, exit 1.
cat >"$dir/bad.toml" <<'TOML'
[[board]]
type = 213
adress = 0x300
channel.1 = { signal = "sine", amplitude = 1 }
TOML
out=$("$tool" bench check "$dir/bad.toml")
status=$?
[ "$status" -eq 1 ] || { echo "FAIL: bad bench exited $status"; failures=$((failures + 1)); }
for line in "$dir/bad.toml:1:1: 'address' is missing" "$dir/bad.toml:3:1: unknown key 'adress'" \
            "$dir/bad.toml:4:13: channel 1: a sine signal needs 'period'"; do
  grep -qF -- "$line" <<<"$out" || { echo "FAIL: no '$line' in:"; echo "$out"; failures=$((failures + 1)); }
done
expect 1 "cannot read the file" -- "$tool" bench check "$dir/missing.toml"
# A bad file is never run instead.
expect 1 "the bench file is not used" -- "$tool" demo --bench "$dir/bad.toml"
expect 1 "the bench file is not used" -- "$tool" read --type 213 --address 0x300 --bench "$dir/bad.toml"

# A bench of every kind, its unit on a loopback address of this run.
address=$(free_loopback)
sed "s/127\.0\.0\.2/$address/" "$example" >"$dir/bench.toml"
out=$("$tool" demo --bench "$dir/bench.toml")
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: demo --bench exited $status"; echo "$out"; failures=$((failures + 1)); }
for what in "type 213, port board" "type 321, PCI card, found by scanning" "type 541, alternate-command-set board" \
            "type 431, network unit with two modules" "4 of 4 boards attached" "moving"; do
  grep -qF "$what" <<<"$out" || { echo "FAIL: demo --bench shows no '$what'"; failures=$((failures + 1)); }
done
if grep -q MISMATCH <<<"$out"; then echo "FAIL: a value did not match"; failures=$((failures + 1)); fi

expect 0 "     0            2       1234" -- "$tool" read --type 213 --address 0x300 --bench "$dir/bench.toml"
expect 0 "     7            2      -1500" -- "$tool" read --type 541 --address 0x340 --bench "$dir/bench.toml"
expect 0 "firmware version  291 (0x0123)" -- "$tool" info --type 321 --address 0 --bench "$dir/bench.toml"
expect 2 "exclude each other" -- "$tool" info --type 321 --address 0 --bench "$dir/bench.toml" --simulate
# A driver that is not installed: OpenFault.
printf '[driver]\ninstalled = false\n' >"$dir/nodriver.toml"
expect 1 "OpenFault" -- "$tool" info --type 213 --address 0x300 --bench "$dir/nodriver.toml"

# pelmora unit --bench: the file's units on their addresses; the others named.
cat >"$dir/units.toml" <<TOML
[[board]]
type = 213
address = 0x300
[[unit]]
type = 431
address = "$address"
channel.3 = { raw = -321 }
[[unit]]
type = 430
address = "10.20.30.40"
TOML
expect 2 "--listen and --type do not go with it" -- "$tool" unit --bench "$dir/units.toml" --type 430
"$tool" unit --bench "$dir/units.toml" >"$dir/unit.log" 2>&1 &
unit_pid=$!
for _ in $(seq 50); do grep -q "serving $address" "$dir/unit.log" && break; sleep 0.1; done
grep -q "serving $address" "$dir/unit.log" || { echo "FAIL: the bench unit did not start"; cat "$dir/unit.log"; failures=$((failures + 1)); }
grep -qF "the unit of line 8 is not served: a simulated unit serves loopback addresses only (127.0.0.0/8), not 10.20.30.40" "$dir/unit.log" ||
  { echo "FAIL: the non-loopback unit was not named"; cat "$dir/unit.log"; failures=$((failures + 1)); }
grep -qF "local-bus boards are not served here" "$dir/unit.log" || { echo "FAIL: boards not mentioned"; failures=$((failures + 1)); }
expect 0 "      3            2       -321" -- "$tool" read --type 431 --address "$address"
kill $unit_pid; wait $unit_pid 2>/dev/null; unit_pid=""
printf '[[unit]]\ntype = 431\naddress = "10.1.1.1"\n' >"$dir/far.toml"
expect 1 "not served" -- "$tool" unit --bench "$dir/far.toml"
finish
