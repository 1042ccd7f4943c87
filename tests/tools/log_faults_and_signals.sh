#!/usr/bin/env bash
# A log that meets a fault in its middle, and logs ended by Ctrl-C and
# SIGTERM, read back with Python's csv module.
source "$(dirname "$0")/common.sh"
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# A fault in the middle of a log: from 0.4 s the board makes its replies
# but never shows them.  The reading that meets it waits out the library's
# second and overruns; the ticks it missed are skipped, the rest stay on
# the grid; the faulted rows are written with their fault word; exit 1.
cat >"$dir/fault.toml" <<'TOML'
[[board]]
type = 213
address = 0x300
channel.0 = { raw = 1000 }
fault = [{ kind = "slow_reply", after = 0.4 }]
TOML
"$tool" read --type 213 --address 0x300 --bench "$dir/fault.toml" --format csv --interval 0.1 --count 8 --channels 0 \
  --output "$dir/fault.csv" 2>"$dir/fault.err"
status=$?
[ "$status" -eq 1 ] || { echo "FAIL: a log with faulted readings exited $status"; failures=$((failures + 1)); }
grep -qE "8 readings in .*, [1-9][0-9]* ticks skipped, [1-9] with a fault" "$dir/fault.err" ||
  { echo "FAIL: the summary does not count skipped ticks and faults"; cat "$dir/fault.err"; failures=$((failures + 1)); }
pycheck "a fault in the middle of a log shows in its rows" "$dir/fault.csv" <<'PY'
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline="")))
assert len(rows) == 8, len(rows)
flags = [r["fault_flags"] for r in rows]
assert flags[0] == "0x00" and flags[-1] == "0x01", flags
first = flags.index("0x01")
assert all(f == "0x00" for f in flags[:first]) and all(f == "0x01" for f in flags[first:]), flags
assert float(rows[0]["ch0"]) == 0.5, rows[0]
elapsed = [float(r["elapsed_s"]) for r in rows]
# The second waited for made a gap of whole ticks; every reading is on the grid.
assert elapsed[first + 1] - elapsed[first] > 0.9, elapsed
for e in elapsed:
    assert abs(e - round(e / 0.1) * 0.1) < 0.03, elapsed
PY

# Ctrl-C and SIGTERM end a running log after its current row: the file is
# complete and the exit code 0.
for signal in INT TERM; do
  rm -f "$dir/sig.csv"
  "$tool" read --type 213 --address 0x300 --simulate --format csv --interval 0.02 --output "$dir/sig.csv" 2>"$dir/sig.err" &
  pid=$!
  for _ in $(seq 100); do [ -f "$dir/sig.csv" ] && [ "$(wc -l <"$dir/sig.csv")" -ge 6 ] && break; sleep 0.05; done
  kill -"$signal" "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || { echo "FAIL: SIG$signal: exit $status"; failures=$((failures + 1)); }
  grep -q ", interrupted" "$dir/sig.err" || { echo "FAIL: SIG$signal: no 'interrupted' in the summary"; cat "$dir/sig.err"; failures=$((failures + 1)); }
  pycheck "SIG$signal leaves a complete log" "$dir/sig.csv" <<'PY'
import csv, sys
text = open(sys.argv[1], newline="").read()
assert text.endswith("\n"), repr(text[-40:])
rows = list(csv.reader(text.splitlines()))
assert len(rows) >= 6, len(rows)
assert all(len(r) == len(rows[0]) for r in rows), [len(r) for r in rows]
PY
done

finish
