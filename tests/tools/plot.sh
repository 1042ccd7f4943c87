#!/usr/bin/env bash
# The log of the documented example command (docs/tool.md), drawn by docs/examples/plot_log.py
# (matplotlib of Debian's /usr/bin/python3, headless), and a log with
# faulted readings drawn too.
source "$(dirname "$0")/common.sh"
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
plot="$(dirname "$0")/../../docs/examples/plot_log.py"
address=$(free_loopback)
# A log with faulted readings: the unit's replies are lost from 0.3 s on
# (NetFault after the library's three tries).
cat >"$dir/fault.toml" <<TOML
[[unit]]
type = 430
address = "$address"
channel.1 = { signal = "sine", amplitude = 8000, period = 0.5 }
fault = [{ kind = "drop_replies", after = 0.3 }]
TOML
"$tool" read --type 430 --address "$address" --bench "$dir/fault.toml" --format csv --interval 0.05 --count 12 \
  --channels 0-3 --output "$dir/fault.csv" 2>/dev/null
# The same log with its faults taken out, to see that the plot marks them.
sed 's/,0x80,/,0x00,/' "$dir/fault.csv" >"$dir/unmarked.csv"
# The documented example log, drawn by the plot example (headless).
expect 0 "100 readings" -- "$tool" read --type 431 --address "$address" --simulate --format csv --count 100 --interval 0.01 \
  --output "$dir/log.csv"
within "the example's log" "$dir/log.csv" 100 100
if "$py" -c 'import matplotlib' 2>/dev/null; then
  expect 0 "" -- env -u DISPLAY MPLBACKEND= "$py" "$plot" "$dir/log.csv" -o "$dir/log.png"
  # Both in one interpreter (matplotlib takes a while to load).
  expect 0 "" -- env PYTHONPATH="$(dirname "$plot")" "$py" -c "import plot_log, sys
for name in ('fault', 'unmarked'): plot_log.plot(sys.argv[1] + '/' + name + '.csv', sys.argv[1] + '/' + name + '.png', 'a log')" "$dir"
  pycheck "the plots are PNG pictures, the faulted readings marked" "$dir/log.png" "$dir/fault.png" "$dir/unmarked.png" <<'PY'
import sys
pictures = []
for path in sys.argv[1:]:
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    width, height = int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")
    assert (width, height) == (900, 450), (path, width, height)
    pictures.append(data)
assert pictures[1] != pictures[2], "the faulted readings are not marked"
PY
  grep -q ",0x80," "$dir/fault.csv" || { echo "FAIL: the fault log has no faulted reading"; failures=$((failures + 1)); }

  # Two runs appended to one log: the second run's elapsed_s starts again,
  # and the plot places it after the first, by its time.
  for _ in 1 2; do
    "$tool" read --type 213 --address 0x300 --simulate --format csv --count 5 --interval 0.02 --channels 0-1 \
      --output "$dir/appended.csv" --append 2>/dev/null
    sleep 0.2
  done
  expect 0 "" -- "$py" "$plot" "$dir/appended.csv" -o "$dir/appended.png"
  pycheck "an appended log: two runs, one after the other" "$(dirname "$plot")" "$dir/appended.csv" <<'PY'
import csv, sys
sys.path.insert(0, sys.argv[1])
import plot_log
log = plot_log.load_csv_log(sys.argv[2])
rows = list(csv.DictReader(open(sys.argv[2])))
assert len(log.x) == 10 and log.runs == [0, 5], (log.x, log.runs)
assert float(rows[5]["elapsed_s"]) < float(rows[4]["elapsed_s"]), "the second run's elapsed_s did not restart"
assert all(a < b for a, b in zip(log.x, log.x[1:])), log.x
# The second run starts at least the 0.2 s pause after the first one's last reading.
assert log.x[5] - log.x[4] >= 0.2, log.x
assert log.skipped == []
PY

  # A JSON Lines log and a file that is no log: a message, no traceback.
  "$tool" read --type 213 --address 0x300 --simulate --format jsonl --count 2 --interval 0.01 \
    --output "$dir/log.jsonl" 2>/dev/null
  printf 'hello\n' >"$dir/text.csv"
  for bad in "log.jsonl:is a JSON Lines log" "text.csv:is not a CSV log" "missing.csv:No such file"; do
    out=$("$py" "$plot" "$dir/${bad%%:*}" -o "$dir/bad.png" 2>&1)
    status=$?
    if [ "$status" -ne 1 ] || ! grep -qF "${bad#*:}" <<<"$out" || grep -q Traceback <<<"$out"; then
      echo "FAIL: plot of ${bad%%:*} (exit $status):"; echo "$out" | tail -5; failures=$((failures + 1))
    else
      echo "ok: plot of ${bad%%:*} says: $out"
    fi
  done
  # A row cut short (in its time, without its line end): left out, said, the rest drawn.
  { head -n 3 "$dir/log.csv"; sed -n 4p "$dir/log.csv" | head -c 15; } >"$dir/cut.csv"
  expect 0 "cut.csv:4: row left out" -- "$py" "$plot" "$dir/cut.csv" -o "$dir/cut.png"
else
  echo "FAIL: /usr/bin/python3 has no matplotlib (python3-matplotlib)"
  failures=$((failures + 1))
fi
finish
