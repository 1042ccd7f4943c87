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
# scripts/demo.sh says what its silent first build is doing, and that
# PELMORA_JOBS sets its jobs: run in a copy of the tree's scripts with a
# cmake that only notes its arguments and builds a stand-in tool.
repo="$(dirname "$0")/../.."
mkdir -p "$dir/tree/scripts" "$dir/bin"
cp "$repo/scripts/demo.sh" "$dir/tree/scripts/"
printf '#!/bin/sh\n' >"$dir/tree/scripts/install-deps.sh"
cat >"$dir/bin/cmake" <<'SH'
#!/bin/sh
echo "$*" >>"$CMAKE_LOG"
if [ "$1" = "--build" ]; then mkdir -p build/tools && printf '#!/bin/sh\necho demo ran\n' >build/tools/pelmora && chmod +x build/tools/pelmora; fi
if [ "$1" = "-S" ]; then mkdir -p build && touch build/CMakeCache.txt; fi
SH
chmod +x "$dir/tree/scripts/install-deps.sh" "$dir/bin/cmake"
out=$(cd "$dir/tree" && PATH="$dir/bin:$PATH" CMAKE_LOG="$dir/cmake.log" PELMORA_JOBS=3 bash scripts/demo.sh 2>&1)
if grep -qF "building the pelmora tool in build/ with 3 parallel jobs (PELMORA_JOBS sets how many)" <<<"$out" &&
   grep -qF "demo ran" <<<"$out" && grep -q -- "--build build -j 3 --target pelmora_tool" "$dir/cmake.log"; then
  echo "ok: scripts/demo.sh says what it builds, with PELMORA_JOBS's jobs"
else
  echo "FAIL: scripts/demo.sh:"; echo "$out"; cat "$dir/cmake.log"; failures=$((failures + 1))
fi
out=$(cd "$dir/tree" && PATH="$dir/bin:$PATH" CMAKE_LOG="$dir/cmake.log" PELMORA_JOBS=2 bash scripts/demo.sh 2>&1)
grep -qF "bringing build/tools/pelmora up to date (2 parallel jobs" <<<"$out" && echo "ok: a second run says it only updates" ||
  { echo "FAIL: second scripts/demo.sh run:"; echo "$out"; failures=$((failures + 1)); }
expect 0 "Exit code 0 only if" -- "$tool" demo --help
expect 2 "takes no arguments" -- "$tool" demo extra
finish
