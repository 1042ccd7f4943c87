#!/usr/bin/env bash
# pelmora read as a logger, on simulated boards: CSV and JSON Lines read
# back with Python's parsers (Debian's /usr/bin/python3), the count,
# duration and interval, plain rows and the live view, --append, bad
# command lines, and the help of every command.
source "$(dirname "$0")/common.sh"
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# What the simulated 213 holds (the demo's pattern), and sensor type 2:
# 0.0005 per count.
pattern='counts = [1234, -2000, 8000, 9000, 250, 30000, -32768, 32767] + [2130 + ch * 997 - 16000 for ch in range(8, 16)]'

# --count 3 --format csv: a header and three rows of what the simulator holds.
expect 0 "" -- "$tool" read --type 213 --address 0x300 --simulate --format csv --count 3 --interval 0.02 --output "$dir/three.csv"
pycheck "csv: header and three rows of the simulator's values" "$dir/three.csv" <<PY
import csv, re, sys
$pattern
rows = list(csv.reader(open(sys.argv[1], newline="")))
assert rows[0] == ["time", "elapsed_s", "slot", "type", "fault_flags"] + ["ch%d" % c for c in range(16)], rows[0]
assert len(rows) == 4, len(rows)
last = -1.0
for r in rows[1:]:
    assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z", r[0]), r[0]
    assert float(r[1]) > last, r[1]
    last = float(r[1])
    assert r[2:5] == ["0", "213", "0x00"], r[2:5]
    assert [float(v) for v in r[5:]] == [c * 0.0005 for c in counts], r[5:]
PY

# --raw: value and count of one sample; a channel list; on stdout.
"$tool" read --type 213 --address 0x300 --simulate --format csv --count 2 --interval 0.02 --raw --channels 0,6-8 \
  >"$dir/raw.csv" 2>"$dir/raw.err"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: --raw csv exited $status"; failures=$((failures + 1)); }
grep -q "2 readings in .* 0 ticks skipped, 0 with a fault" "$dir/raw.err" || { echo "FAIL: no summary on stderr"; cat "$dir/raw.err"; failures=$((failures + 1)); }
pycheck "csv --raw --channels: raw counts beside their values" "$dir/raw.csv" <<PY
import csv, sys
$pattern
rows = list(csv.DictReader(open(sys.argv[1], newline="")))
assert list(rows[0])[5:] == ["ch0", "ch6", "ch7", "ch8", "raw0", "raw6", "raw7", "raw8"], list(rows[0])
assert len(rows) == 2
for r in rows:
    for ch in (0, 6, 7, 8):
        assert int(r["raw%d" % ch]) == counts[ch], r
        assert float(r["ch%d" % ch]) == counts[ch] * 0.0005, r
PY

# JSON Lines, line by line; a network unit.
address=$(free_loopback)
expect 0 "" -- "$tool" read --type 431 --address "$address" --simulate --format jsonl --count 3 --interval 0.02 --raw \
  --sensor-type 26 --output "$dir/log.jsonl"
pycheck "jsonl: one object per line with the documented keys" "$dir/log.jsonl" <<PY
import json, sys
counts = [1234, -2000, 8000, 9000, 250, 30000, -32768, 32767] + [4310 + ch * 997 - 16000 for ch in range(8, 16)]
lines = open(sys.argv[1]).read().splitlines()
assert len(lines) == 3, len(lines)
for line in lines:
    o = json.loads(line)
    assert list(o) == ["time", "elapsed_s", "slot", "type", "fault_flags", "faults", "channels", "values", "raw"], list(o)
    assert o["type"] == 431 and o["slot"] == 0 and o["fault_flags"] == "0x00" and o["faults"] == []
    assert o["channels"] == list(range(16))
    assert o["raw"] == counts, o["raw"]
    assert o["values"] == [float(c) for c in counts], o["values"]  # sensor type 26: one unit per count
PY

# Count, duration and interval: whichever ends first; rows within a loose
# bound of duration / interval (the machine may be busy).
"$tool" read --type 210 --address 0x300 --simulate --format csv --duration 0.6 --interval 0.1 --output "$dir/d.csv" 2>/dev/null
within "--duration 0.6 --interval 0.1" "$dir/d.csv" 3 6
"$tool" read --type 210 --address 0x300 --simulate --format csv --duration 0.3 --count 100 --interval 0.05 --output "$dir/d.csv" 2>/dev/null
within "--duration before --count" "$dir/d.csv" 2 6
"$tool" read --type 210 --address 0x300 --simulate --format csv --duration 30 --count 4 --watch 0.01 --output "$dir/d.csv" 2>/dev/null
within "--count before --duration (--watch as --interval)" "$dir/d.csv" 4 4

# --append: one header, the rows of both runs; a log of other columns is refused.
"$tool" read --type 210 --address 0x300 --simulate --format csv --count 2 --interval 0.01 --output "$dir/d.csv" --append 2>/dev/null
within "--append adds rows under one header" "$dir/d.csv" 6 6
grep -c '^time,' "$dir/d.csv" | grep -qx 1 || { echo "FAIL: --append wrote a second header"; failures=$((failures + 1)); }
expect 2 "holds a log of other columns" -- "$tool" read --type 210 --address 0x300 --simulate --format csv --raw \
  --count 1 --output "$dir/d.csv" --append
within "a refused --append leaves the log as it was" "$dir/d.csv" 6 6
"$tool" read --type 210 --address 0x300 --simulate --format csv --count 1 --output "$dir/d.csv" 2>/dev/null
within "without --append the file is replaced" "$dir/d.csv" 1 1
# --append to a log whose last run stopped in the middle of a row: the cut
# row stays as it was, on a line of its own, and the new rows are whole.
head -c -7 "$dir/three.csv" >"$dir/cut.csv"
cut_row=$(tail -n 1 "$dir/cut.csv")
"$tool" read --type 213 --address 0x300 --simulate --format csv --count 2 --interval 0.01 --output "$dir/cut.csv" \
  --append 2>/dev/null
check "csv --append after a cut row: the row kept, the new ones whole" "$dir/cut.csv" "$cut_row" <<'PY'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="")))
assert len(rows) == 6, rows
assert ",".join(rows[3]) == sys.argv[2], (rows[3], sys.argv[2])
assert all(len(r) == len(rows[0]) for r in rows[4:]), rows[4:]
PY
printf '{"time": "2024-01-01T00:00:00.000Z", "elapsed_s": 0, "sl' >"$dir/cut.jsonl"
"$tool" read --type 213 --address 0x300 --simulate --format jsonl --count 2 --interval 0.01 --output "$dir/cut.jsonl" \
  --append 2>/dev/null
check "jsonl --append after a cut line: the new objects each on a line" "$dir/cut.jsonl" <<'PY'
import json, sys
lines = open(sys.argv[1]).read().splitlines()
assert len(lines) == 3, lines
assert lines[0] == '{"time": "2024-01-01T00:00:00.000Z", "elapsed_s": 0, "sl', lines[0]
assert [json.loads(line)["type"] for line in lines[1:]] == [213, 213], lines[1:]
PY
# The format of the file decides: CSV is not appended to JSON Lines, nor
# JSON Lines to CSV, and the message says what the file is.
cp "$dir/cut.jsonl" "$dir/kept.jsonl"
expect 2 "kept.jsonl is not a CSV log of 'pelmora read' (its first line is not a header starting time,elapsed_s,slot,type,fault_flags; it is a JSON Lines log: append to it with --format jsonl)" \
  -- "$tool" read --type 213 --address 0x300 --simulate --format csv --count 1 --output "$dir/kept.jsonl" --append
cmp -s "$dir/cut.jsonl" "$dir/kept.jsonl" && echo "ok: the JSON Lines log is left as it was" ||
  { echo "FAIL: a refused --append changed the JSON Lines log"; failures=$((failures + 1)); }
expect 2 "d.csv is not a JSON Lines log" -- "$tool" read --type 210 --address 0x300 --simulate --format jsonl --count 1 \
  --output "$dir/d.csv" --append

# The table format repeated: plain rows into a pipe, a live view on a terminal.
out=$("$tool" read --type 213 --address 0x300 --simulate --count 3 --interval 0.02 --channels 0-1 2>/dev/null)
[ "$(wc -l <<<"$out")" -eq 4 ] && grep -q "^time  *elapsed_s  *faults  *ch0  *ch1$" <<<"$out" && ! grep -q $'\e' <<<"$out" &&
  echo "ok: plain rows into a pipe" || { echo "FAIL: plain rows:"; echo "$out"; failures=$((failures + 1)); }
if command -v script >/dev/null; then
  screen=$(LANG=C.UTF-8 script -qec "'$tool' read --type 213 --address 0x300 --simulate --count 4 --interval 0.02 --channels 0-1" /dev/null)
  for what in $'\e[6F' "reading 4, " "      1     -1.000000     -1.000000     -1.000000  ▄▄▄▄" "(0 of 4 readings with a fault)" "Ctrl-C ends"; do
    grep -qF -- "$what" <<<"$screen" || { echo "FAIL: the live view shows no '$what'"; echo "$screen" | tail -8; failures=$((failures + 1)); }
  done
  echo "ok: the live view on a terminal"
fi

# Bad command lines: exit 2.
expect 2 "format 'xml' is not one of table, csv, jsonl" -- "$tool" read --type 213 --address 0x300 --format xml
expect 2 "--count needs a number of readings above 0" -- "$tool" read --type 213 --address 0x300 --count 0
expect 2 "--duration needs a number of seconds above 0" -- "$tool" read --type 213 --address 0x300 --duration -1
expect 2 "--interval needs a number of seconds above 0" -- "$tool" read --type 213 --address 0x300 --interval x
expect 2 "--interval and --watch are one option" -- "$tool" read --type 213 --address 0x300 --interval 1 --watch 1
expect 2 "--channel and --channels exclude each other" -- "$tool" read --type 213 --address 0x300 --channel 1 --channels 2
expect 2 "channel '16' is outside 0 to 15 for type 213" -- "$tool" read --type 213 --address 0x300 --channels 0-16
expect 2 "--append needs --output FILE" -- "$tool" read --type 213 --address 0x300 --append
expect 2 "option --output needs a value" -- "$tool" read --type 213 --address 0x300 --output
expect 2 "option --raw takes no value" -- "$tool" read --type 213 --address 0x300 --raw=yes
expect 1 "cannot write $dir/no/such/dir.csv" -- "$tool" read --type 213 --address 0x300 --simulate --format csv \
  --output "$dir/no/such/dir.csv"
# A full disk (/dev/full): the failed write is told with its reason and
# exit code 1, for the single table (to --output and to stdout) as for a log.
if [ -w /dev/full ]; then
  expect 1 "writing the output failed: No space left on device" -- "$tool" read --type 213 --address 0x300 --simulate \
    --output /dev/full
  expect 1 "writing the output failed: No space left on device" -- sh -c '"$1" read --type 213 --address 0x300 --simulate >/dev/full' \
    sh "$tool"
  expect 1 "writing the output failed: No space left on device" -- "$tool" read --type 213 --address 0x300 --simulate \
    --format csv --count 2 --interval 0.01 --output /dev/full
else
  echo "FAIL: no writable /dev/full to stand in for a full disk"
  failures=$((failures + 1))
fi
# A board that does not attach: the reason on stderr, never in the log,
# and a log of an earlier run stays as it was.
printf 'an earlier log\n' >"$dir/kept.csv"
expect 1 "AttachFault" -- "$tool" read --type 212 --address 0x300 --format csv --output "$dir/kept.csv"
[ "$(cat "$dir/kept.csv")" = "an earlier log" ] && echo "ok: the earlier log is kept" ||
  { echo "FAIL: a failed attach replaced the log"; failures=$((failures + 1)); }
"$tool" read --type 212 --address 0x300 --format csv >"$dir/none.csv" 2>"$dir/none.err"
[ $? -eq 1 ] && [ ! -s "$dir/none.csv" ] && grep -q AttachFault "$dir/none.err" && echo "ok: a failed attach stays out of the log" ||
  { echo "FAIL: a failed attach"; cat "$dir/none.csv" "$dir/none.err"; failures=$((failures + 1)); }

# Every command's help shows its options.
for option in --format --output --append --interval --watch --count --duration --raw --channels --channel --sensor-type; do
  expect 0 "  $option " -- "$tool" read --help
done
expect 0 "  --json " -- "$tool" info --help
expect 0 "  --json " -- "$tool" ping --help
for option in --json --type --address --bench --simulate --reset; do
  expect 0 "  $option" -- "$tool" doctor --help
done

finish
