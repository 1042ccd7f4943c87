#!/usr/bin/env bash
# info --json, ping --json and doctor (text and --json), parsed with
# Python's json module (Debian's /usr/bin/python3).
source "$(dirname "$0")/common.sh"
tool=$1
library_dir=$(cd "$(dirname "$2")" && pwd)  # where the build's libpelmora.so.1 is
example="$(dirname "$0")/../../docs/examples/bench.toml"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# json NAME EXPECTED_EXIT PYTHON_CHECK -- command...: runs the command,
# checks its exit code, parses its stdout as one JSON object `o` and runs
# the check on it (with os, struct and sys; the environment has ADDRESS
# and LIBRARY_DIR).
json() {
  local name=$1 code=$2 checks=$3
  shift 4
  "$@" >"$dir/out.json" 2>"$dir/err.txt"
  local status=$?
  if [ "$status" -ne "$code" ]; then
    echo "FAIL: $name: exit $status, expected $code"; cat "$dir/out.json" "$dir/err.txt" | head -20
    failures=$((failures + 1))
    return
  fi
  if out=$("$py" -c "import json, os, struct, sys; o = json.load(open(sys.argv[1])); $checks" "$dir/out.json" 2>&1); then
    echo "ok: $name"
  else
    echo "FAIL: $name"; echo "$out" | tail -5; head -40 "$dir/out.json"
    failures=$((failures + 1))
  fi
}

address=$(free_loopback)
export ADDRESS=$address LIBRARY_DIR=$library_dir
json "info --json of a simulated unit" 0 '
assert list(o) == ["type", "kind", "channels", "slot", "attached", "attach_result", "reset", "address", "firmware_version",
                   "product_id", "unit_version", "status_flags", "status", "fault_flags", "faults", "advice"], list(o)
assert (o["type"], o["kind"], o["channels"], o["slot"]) == (431, "IoNet", 16, 4)
assert o["attached"] is True and o["attach_result"] == 1
assert o["address"] == os.environ["ADDRESS"] and o["firmware_version"] == 0x123 and o["product_id"] == 431
assert o["unit_version"] == 0x100
assert o["status_flags"] & 0x80 and "ready" in o["status"]
assert o["fault_flags"] == 0 and o["faults"] == [] and o["advice"] == []
' -- "$tool" info --type 431 --address "$address" --slot 4 --simulate --json

json "info --json of a board that does not attach" 1 '
assert o["attached"] is False and o["attach_result"] == 0
assert o["fault_flags"] == 16 and o["faults"] == ["AttachFault"]
assert o["advice"][0]["flag"] == "AttachFault" and "registered" in o["advice"][0]["advice"]
' -- "$tool" info --type 213 --address 0x300 --json
json "info --json: a reset board with its status" 0 '
assert o["type"] == 541 and o["fault_flags"] == 0 and o["status_flags"] == 0x80 and o["status"] == ["ready"]
' -- "$tool" info --type 541 --address 0x340 --simulate --reset --json

# ping --json: the probe's answer; raw sockets may or may not be allowed here.
"$tool" ping 127.0.0.1 --json >"$dir/ping.json"
ping_status=$?
json "ping --json" "$ping_status" '
assert list(o) == ["address", "probe_result", "answered", "meaning"], list(o)
assert o["address"] == "127.0.0.1"
assert o["answered"] == (o["probe_result"] == 0)
assert o["probe_result"] in (0, 3, 6), o
' -- "$tool" ping 127.0.0.1 --json
raw_allowed=$("$py" -c 'import json,sys; print(json.load(open(sys.argv[1]))["probe_result"] != 3)' "$dir/ping.json")

# doctor without a bench or a board.
expect 0 "  library         Pelmora 1.0.0, built into this tool" -- "$tool" doctor
expect 0 "  kernel driver   reachable: its device opened" -- "$tool" doctor
expect 0 "    ports.conf      /etc/pelmora/ports.conf: none, so no port board can be attached" -- "$tool" doctor
expect 0 "boards: none asked about" -- "$tool" doctor
json "doctor --json: the machine's facts" 0 "
assert list(o) == ['library_version', 'shared_library', 'bits', 'kernel_driver', 'local_bus', 'raw_sockets', 'bench',
                   'boards'], list(o)
assert o['library_version'] == '1.0.0'
assert o['bits'] == struct.calcsize('P') * 8
assert o['kernel_driver']['reachable'] is True  # the Linux device: every refusal comes at registration
bus = o['local_bus']
assert bus['ports_conf'] == {'path': '/etc/pelmora/ports.conf', 'found': False, 'ranges': [], 'bad_lines': []}, bus
assert bus['pci_cards'] == [], bus
assert o['raw_sockets']['probe_can_run'] == $raw_allowed  # as the probe itself found (raw socket or echo service)
assert o['bench'] == {'PELMORA_BENCH': None, 'option': None}
assert o['boards'] == []
lib = o['shared_library']
assert lib['name'] == 'libpelmora.so.1'
assert lib['path'] is not None or lib['error'], lib
" -- env -u PELMORA_BENCH -u LD_LIBRARY_PATH "$tool" doctor --json

# The shared library the loader finds: the build's, through LD_LIBRARY_PATH.
json "doctor --json: the loader finds the library of LD_LIBRARY_PATH" 0 "
lib = o['shared_library']
assert lib['path'] == os.path.join(os.environ['LIBRARY_DIR'], 'libpelmora.so.1'), lib
assert lib['file'] == os.path.realpath(lib['path']) and lib['file'].endswith('libpelmora.so.1.0.0'), lib
" -- env LD_LIBRARY_PATH="$library_dir" "$tool" doctor --json
expect 0 "  shared library  libpelmora.so.1: $library_dir/libpelmora.so.1" -- env LD_LIBRARY_PATH="$library_dir" "$tool" doctor

# With a bench: every board and unit of it, attached; PELMORA_BENCH checked.
sed "s/127\.0\.0\.2/$address/" "$example" >"$dir/bench.toml"
printf '[[board]]\ntype = 213\nadress = 0x300\n' >"$dir/bad.toml"
json "doctor --json --bench: every board of the bench" 0 "
b = o['boards']
assert [(x['slot'], x['type']) for x in b] == [(0, 213), (1, 321), (2, 541), (3, 431)], b
assert all(x['attached'] and x['fault_flags'] == 0 and x['faults'] == [] for x in b), b
assert b[1]['what'] == 'PCI card, found by scanning' and b[1]['address'] == '0 (scan)' and b[1]['board_address'] == '1:4', b[1]
assert o['bench']['option']['good'] is True and o['bench']['option']['boards'] == 3 and o['bench']['option']['units'] == 1
env = o['bench']['PELMORA_BENCH']
assert env['good'] is False and len(env['problems']) == 2 and 'adress' in ' '.join(env['problems']), env
" -- env PELMORA_BENCH="$dir/bad.toml" "$tool" doctor --json --bench "$dir/bench.toml"
expect 0 "  slot 3: type 431 (network unit with two modules) at $address: attached at $address (SetBoardAttr gave 1); fault flags 0x00: none" \
  -- "$tool" doctor --bench "$dir/bench.toml"
expect 0 "  PELMORA_BENCH   $dir/bad.toml: bad, 2 problems:" -- env PELMORA_BENCH="$dir/bad.toml" "$tool" doctor
expect 0 "  --bench         $dir/bad.toml: bad, 2 problems:" -- "$tool" doctor --bench "$dir/bad.toml"

# A bench of more boards than the library has slots: the first 16 are attached.
for i in $(seq 0 16); do printf '[[board]]\ntype = 213\naddress = 0x%x\n' $((0x200 + 16 * i)); done >"$dir/many.toml"
json "doctor --json --bench: 17 boards, 16 slots" 0 "
assert o['bench']['option']['boards'] == 17, o['bench']
assert [b['slot'] for b in o['boards']] == list(range(16)), o['boards']
assert [b['address'] for b in o['boards']] == ['0x%X' % (0x200 + 16 * i) for i in range(16)], o['boards']
assert all(b['attached'] for b in o['boards']), o['boards']
" -- "$tool" doctor --json --bench "$dir/many.toml"

# A board named: real (no boards here), simulated, and one the bench lacks.
json "doctor --json --type: no declared port range" 0 "
(b,) = o['boards']
assert b['attached'] is False and b['attach_result'] == 0 and b['faults'] == ['AttachFault'], b
assert b['advice'][0]['flag'] == 'AttachFault'
" -- "$tool" doctor --json --type 213 --address 0x300
json "doctor --json --reset: nothing at that port of the bench" 0 "
(b,) = o['boards']
assert b['attached'] is True and b['fault_flags'] == 0x05 and b['faults'] == ['ReplyFault', 'ResetFault'], b
assert [a['flag'] for a in b['advice']] == ['ReplyFault', 'ResetFault']
" -- "$tool" doctor --json --type 213 --address 0x310 --bench "$dir/bench.toml" --reset
printf '[driver]\ninstalled = false\n[[board]]\ntype = 213\naddress = 0x300\n' >"$dir/nodriver.toml"
expect 0 "    OpenFault: the transport did not open" -- "$tool" doctor --bench "$dir/nodriver.toml"
expect 0 "  slot 0: type 214 (port) at 0x300: attached at 0x300 (SetBoardAttr gave 1); fault flags 0x00: none" -- "$tool" doctor --type 214 --address 0x300 --simulate --reset
# A unit off this host: doctor shows it at the bench's address and why it
# is not served, once, in its list; a read of another board says nothing
# of it; bench check notes it.
cat >"$dir/far.toml" <<TOML
[[board]]
type = 213
address = 0x300
[[unit]]
type = 430
address = "10.1.2.3"
TOML
json "doctor --json --bench: a unit that is not served keeps its address" 0 "
b = o['boards'][1]
assert (b['type'], b['address']) == (430, '10.1.2.3'), b
assert 'loopback addresses only' in b['problem'] and 'attached' not in b, b
" -- "$tool" doctor --json --bench "$dir/far.toml"
grep -q "note" "$dir/err.txt" && { echo "FAIL: doctor --json noted the unit on stderr too"; failures=$((failures + 1)); }
"$tool" doctor --bench "$dir/far.toml" >"$dir/doctor.txt" 2>&1
[ "$(grep -c "10.1.2.3" "$dir/doctor.txt")" -eq 1 ] && grep -qF "  slot 1: type 430 (network unit with one module) at 10.1.2.3: not placed: a simulated unit serves loopback addresses only" "$dir/doctor.txt" &&
  echo "ok: doctor names the unit once, at its address" || { echo "FAIL: doctor of a far unit:"; cat "$dir/doctor.txt"; failures=$((failures + 1)); }
"$tool" read --type 213 --address 0x300 --bench "$dir/far.toml" >/dev/null 2>"$dir/err.txt"
[ ! -s "$dir/err.txt" ] && echo "ok: a read of another board says nothing of the unit" ||
  { echo "FAIL: read of another board:"; cat "$dir/err.txt"; failures=$((failures + 1)); }
expect 0 "note: the unit of line 4 is not served by this tool's --bench or 'pelmora unit'" -- "$tool" bench check "$dir/far.toml"

# info resets the board first: no board at the address shows it; with
# --no-reset it says that nothing was checked.
json "info --json: nothing at that port, reset by default" 1 "
assert o['attached'] is True and o['reset'] is True, o
assert o['faults'] == ['ReplyFault', 'ResetFault'], o
" -- "$tool" info --type 213 --address 0x200 --bench "$dir/far.toml" --json
json "info --json --no-reset: nothing checked, and said" 0 "
assert o['reset'] is False and o['fault_flags'] == 0, o
assert o['note'].startswith('not reset (--no-reset): nothing was checked'), o
" -- "$tool" info --type 213 --address 0x200 --bench "$dir/far.toml" --json --no-reset
expect 0 "  not reset (--no-reset): nothing was checked" -- "$tool" info --type 213 --address 0x300 --bench "$dir/far.toml" --no-reset
expect 2 "--reset and --no-reset exclude each other" -- "$tool" info --type 213 --address 0x300 --reset --no-reset

# --version: the shared library's version comes from the file the loader
# opened (a copy renamed 1.2.3 says 1.2.3).
mkdir "$dir/lib"
cp "$(realpath "$library_dir/libpelmora.so.1")" "$dir/lib/libpelmora.so.1.2.3"
ln -s libpelmora.so.1.2.3 "$dir/lib/libpelmora.so.1"
expect 0 "shared library libpelmora.so.1 (what a program here loads): version 1.2.3 ($dir/lib/libpelmora.so.1.2.3)" \
  -- env LD_LIBRARY_PATH="$dir/lib" "$tool" --version
expect 0 "version 1.0.0 ($(realpath "$library_dir/libpelmora.so.1"))" -- env LD_LIBRARY_PATH="$library_dir" "$tool" -V
expect 0 "libpelmora.so.1 (what a program here loads): none found" -- env -u LD_LIBRARY_PATH "$tool" -V
json "doctor --json: the shared library's version" 0 "
assert o['shared_library']['version'] == '1.2.3', o['shared_library']
" -- env LD_LIBRARY_PATH="$dir/lib" "$tool" doctor --json

# list: the PCI cards every scan finds, and a bench's boards and units.
cat >"$dir/cards.toml" <<TOML
[[board]]
type = 321
bus = 1
slot = 4
[[board]]
type = 213
address = 0x300
[[board]]
type = 323
bus = 3
slot = 0
[[board]]
type = 321
bus = 2
slot = 1
[[unit]]
type = 431
address = "10.1.2.3"
TOML
json "list --json --bench: the cards by scanning, the bench's boards and units" 0 "
p = o['pci_cards']
assert p['scanned'] is True, p
assert [(c['type'], c['bus'], c['slot'], c['address']) for c in p['cards']] == [(321, 1, 4, '1:4'), (321, 2, 1, '2:1'), (323, 3, 0, '3:0')], p
b = o['bench']
assert [(x['type'], x['kind'], x['address'], x['line']) for x in b['boards']] == [(321, 'PCI', '1:4', 1), (213, 'port', '0x300', 5), (323, 'PCI', '3:0', 8), (321, 'PCI', '2:1', 12)], b
assert [(x['type'], x['address'], x['served_by_tool']) for x in b['units']] == [(431, '10.1.2.3', False)], b
" -- "$tool" list --json --bench "$dir/cards.toml"
# This machine has no card of the family: the scan (the Linux driver
# device reads /sys/bus/pci/devices) finds none.
json "list --json: no card on this machine" 0 "
assert o['pci_cards']['scanned'] is True and o['pci_cards']['cards'] == [], o
assert o['bench'] is None
assert o['port_ranges'] == {'path': '/etc/pelmora/ports.conf', 'found': False, 'ranges': [], 'bad_lines': []}, o
" -- "$tool" list --json
expect 0 "port ranges: none declared (no /etc/pelmora/ports.conf" -- "$tool" list
expect 0 "  type 323 on bus 3 slot 0 (--address 3:0)" -- "$tool" list --bench "$dir/cards.toml"
expect 0 "PCI cards: none found by scanning" -- "$tool" list
expect 1 "the bench file is not used" -- "$tool" list --bench "$dir/bad.toml"
expect 1 "no PCI card of type 322 was found by scanning the bus" -- "$tool" info --type 322 --address 0 --bench "$dir/cards.toml"

expect 2 "--simulate needs --type and --address" -- "$tool" doctor --simulate
expect 2 "--type and --address are required" -- "$tool" doctor --type 213
expect 2 "unknown option --bogus" -- "$tool" doctor --bogus
finish
