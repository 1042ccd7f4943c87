#!/usr/bin/env bash
# The documentation's PCI enumeration on the simulated library: every card
# of a bench of several, each type's cards in the order the scan meets
# them (the simulated bus lists them in the file's order), and a bench
# without a driver.
source "$(dirname "$0")/../tools/common.sh"
find_cards=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat >"$dir/cards.toml" <<'TOML'
[[board]]
type = 322
bus = 4
slot = 2
[[board]]
type = 320
bus = 2
slot = 9
[[board]]
type = 322
bus = 1
slot = 5
[[board]]
type = 213
address = 0x300
TOML
out=$(PELMORA_BENCH="$dir/cards.toml" "$find_cards")
expected=$'type 320 on bus 2 slot 9\ntype 322 on bus 4 slot 2\ntype 322 on bus 1 slot 5\n3 cards'
[ "$out" = "$expected" ] && echo "ok: every card of the bench, once" ||
  { echo "FAIL: the cards found:"; echo "$out"; failures=$((failures + 1)); }
printf '[driver]\ninstalled = false\n' >"$dir/nodriver.toml"
expect 1 "nothing scanned: the kernel driver is not reachable (OpenFault)" -- env PELMORA_BENCH="$dir/nodriver.toml" "$find_cards"
finish
