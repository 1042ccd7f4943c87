#!/usr/bin/env bash
# The simulated library as an application uses it: the documentation's C
# example, built against the product, run unchanged with the simulated
# library in the product's place and a bench file.
#  - Linux: a directory on LD_LIBRARY_PATH holding libpelmora.so.1 as a
#    link to libpelmora-sim.so.1;
#  - Windows (with WINE... after --): PelmoraSim.dll copied as Pelmora.dll
#    into the application's folder.
#   simulated_library.sh EXAMPLE SIMULATED_LIBRARY BENCH_TOML WORKDIR [-- WINE...]
set -euo pipefail
example=$1
simulated=$2
bench=$3
work=$4
shift 4
wine=()
if [ "${1:-}" = "--" ]; then
  shift
  wine=("$@")
fi
rm -rf "$work"
mkdir -p "$work/lib"
if [ ${#wine[@]} -eq 0 ]; then
  ln -s "$simulated" "$work/lib/libpelmora.so.1"
else
  cp "$example" "$work/lib/example.exe"
  cp "$simulated" "$work/lib/Pelmora.dll"
  example=$work/lib/example.exe
fi
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# A path as the program sees it (Wine's programs see Windows paths).
native() {
  if [ ${#wine[@]} -eq 0 ]; then echo "$1"; else winepath -w "$1" 2>/dev/null; fi
}
run() {  # run BENCH ARGS...: the example's output on the simulated library
  local b=$1
  shift
  if [ ${#wine[@]} -eq 0 ]; then
    PELMORA_BENCH=$b LD_LIBRARY_PATH=$work/lib "$example" "$@" 2>"$work/stderr"
  else
    PELMORA_BENCH=$(native "$b") PELMORA_BENCH_LOG=${PELMORA_BENCH_LOG:+$(native "$PELMORA_BENCH_LOG")} \
      "${wine[@]}" "$example" "$@" 2>"$work/stderr" | tr -d '\r'
  fi
}
expect_line() {  # expect_line OUTPUT TEXT
  grep -qxF -- "$2" <<<"$1" || fail "no line '$2' in:"$'\n'"$1"
}

# Every kind of board of the documented bench, with the values it holds.
out=$(run "$bench" 213 0x300) || fail "213 at 0x300 did not read"
expect_line "$out" "firmware version 291, status 0x0080, fault flags 0x00"
expect_line "$out" "channel  0: 0.6170"        # raw 1234 at 0.0005 per count
out=$(run "$bench" 321 0) || fail "321 found by scanning did not read"
expect_line "$out" "firmware version 291, status 0x0080, fault flags 0x00"
out=$(run "$bench" 321 0x00010004) || fail "321 at bus 1 slot 4 did not read"
out=$(run "$bench" 541 0x340) || fail "541 at 0x340 did not read"
expect_line "$out" "channel  0: -0.7500"       # raw -1500
out=$(run "$bench" 431 127.0.0.2) || fail "431 at 127.0.0.2 did not read"
expect_line "$out" "channel  0: 0.1250"        # raw 250
expect_line "$out" "firmware version 256, status 0x0080, fault flags 0x00"

# Nothing at an address: a port board attaches and fails its reset (the bus
# reads 0xFF); a PCI card is not found; a unit is silent.
out=$(run "$bench" 213 0x200 || true)
grep -q "fault flags 0x05" <<<"$out" || fail "213 at an empty port range: $out"
out=$(run "$bench" 323 0 || true)
expect_line "$out" "attach failed, fault flags 0x10 (board not found or not registered)"

# A unit at an address that is not this host's is served all the same.
cat >"$work/far.toml" <<'TOML'
[[unit]]
type = 430
address = "10.1.2.3"
channel.default = { raw = 2000 }
TOML
out=$(run "$work/far.toml" 430 10.1.2.3) || fail "430 at 10.1.2.3 did not read"
expect_line "$out" "channel  7: 1.0000"

# A bad bench is reported once with its line and column, and every attach
# fails with OpenFault.
cat >"$work/bad.toml" <<'TOML'
[[board]]
type = 213
adress = 0x300
TOML
out=$(run "$work/bad.toml" 213 0x300 || true)
expect_line "$out" "attach failed, fault flags 0x08 (driver or socket layer not available)"
grep -qF "pelmora-sim: $(native "$work/bad.toml"):3:1: " "$work/stderr" || fail "no located message: $(cat "$work/stderr")"
[ "$(grep -c "every attach fails with OpenFault" "$work/stderr")" -eq 1 ] || fail "not said once"
out=$(run "$work/missing.toml" 431 127.0.0.2 || true)
expect_line "$out" "attach failed, fault flags 0x08 (driver or socket layer not available)"
# The documentation's bad bench says on standard error what the docs show.
if [ ${#wine[@]} -eq 0 ]; then
  cp "$work/bad.toml" "$work/bench.toml"
  (cd "$work" && run bench.toml 213 0x300 >/dev/null) || true
  documented=$(grep -E '^    pelmora-sim: (bench\.toml|\(PELMORA_BENCH|every attach)' "$(dirname "$bench")/../simulated-bench.md" |
    sed 's/^    //')
  [ "$(cat "$work/stderr")" = "$documented" ] ||
    fail "the docs' bad bench example differs:"$'\n'"$documented"$'\n'"from:"$'\n'"$(cat "$work/stderr")"
fi

# PELMORA_BENCH set but empty is the built-in bench, whose 211 is at 0x320.
out=$(run "" 211 0x320) || fail "the built-in bench's 211 did not read"
expect_line "$out" "firmware version 291, status 0x0080, fault flags 0x00"

# The bench log: every command a board received, every datagram a unit received.
PELMORA_BENCH_LOG=$work/bench.log run "$bench" 213 0x300 >/dev/null
tr -d '\r' <"$work/bench.log" | grep -qE '^[0-9]+\.[0-9]{3} board 1 \(213 at 0x300\): F0 05 00$' ||
  fail "no firmware version command in the log: $(cat "$work/bench.log")"
PELMORA_BENCH_LOG=$work/bench.log run "$bench" 431 127.0.0.2 >/dev/null
tr -d '\r' <"$work/bench.log" | grep -qE '^[0-9]+\.[0-9]{3} unit 1 \(431 at 127\.0\.0\.2\): [0-9A-F]{2} [0-9A-F]{2} 0A 30 75 ' ||
  fail "no unit datagram in the log: $(cat "$work/bench.log")"

[ "$failures" -eq 0 ] || exit 1
echo "the simulated library read every kind of board of the bench"
