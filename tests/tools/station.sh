#!/usr/bin/env bash
# pelmora log on a simulated bench of every kind with several units: every
# output read back (Python's csv, json and sqlite3) and compared with what
# the bench's boards read; a unit that falls silent and comes back (its
# reset backoff, the other boards unaffected); kill -9 during an SQLite
# run; SIGINT and SIGTERM; a second run appended to the same database; the
# example of the docs.
source "$(dirname "$0")/common.sh"
tool=$1
here=$(cd "$(dirname "$0")" && pwd)
docs=$here/../../docs/examples
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
# Three loopback addresses of this run's own (the other tests use 127.0.*).
u1=$(free_loopback)
u2=127.1.${u1#127.0.}
u3=127.2.${u1#127.0.}

# The bench: a board of every kind and three units.  Unit u2 falls silent
# from 0.5 s for 1.5 s (one reset brings it back); unit u3 from 0.3 s for
# 4 s (resets after pauses of 1 s and 2 s find it silent).
cat >bench.toml <<TOML
[[board]]
type = 213
address = 0x300
channel.0 = { raw = 1000 }
channel.1 = { raw = -4000 }
[[board]]
type = 321
bus = 1
slot = 4
channel.default = { raw = 2000 }
[[board]]
type = 541
address = 0x340
channel.default = { raw = -1500 }
[[unit]]
type = 430
address = "$u1"
channel.default = { raw = 250 }
[[unit]]
type = 431
address = "$u2"
channel.default = { raw = 500 }
fault = [{ kind = "silent", after = 0.5, for = 1.5 }]
[[unit]]
type = 430
address = "$u3"
channel.default = { raw = 300 }
fault = [{ kind = "silent", after = 0.3, for = 4.0 }]
TOML

cat >station.toml <<TOML
[station]
name = "rig.1"
interval = 0.05
reset_limit = 8
bench = "bench.toml"

[[board]]
name = "port"
type = 213
address = 0x300
[board.channel.0]
name = "t1"
unit = "degC"
[board.channel.1]
name = "t2"
unit = "degC"
[board.channel.5]
name = "unused"
log = false

[[board]]
name = "pci"
type = 321
address = "1:4"
[board.channel.3]
name = "force"
unit = "kN"

[[board]]
name = "alt"
type = 541
address = 0x340
[board.channel.2]
name = "flow"
unit = "l/min"

[[board]]
name = "u1"
type = 430
address = "$u1"
[board.channel.0]
name = "a"
unit = "V"

[[board]]
name = "u2"
type = 431
address = "$u2"
[board.channel.9]
name = "b"
unit = "V"

[[board]]
name = "u3"
type = 430
address = "$u3"
[board.channel.1]
name = "c"

[[output]]
kind = "csv"
path = "rig.csv"
units_row = true
[[output]]
kind = "jsonl"
path = "rig.jsonl"
[[output]]
kind = "sqlite"
path = "rig.sqlite"
TOML

expect 0 "board u3: type 430 at $u3, slot 5" -- "$tool" station check station.toml
"$tool" log station.toml --duration 6.5 --raw >log.out 2>log.err
status=$?
[ "$status" -eq 1 ] || { echo "FAIL: a log with faulted reads exited $status"; cat log.err; failures=$((failures + 1)); }

pycheck "every output holds what the bench's boards read, faults empty" rig.csv rig.jsonl rig.sqlite <<'PY'
import csv, json, sqlite3, sys
from datetime import datetime
csv_path, jsonl_path, db_path = sys.argv[1:]
# What the bench makes each logged channel read (sensor type 2: 0.0005 per count).
expected = {"port.t1": (0.5, 1000), "port.t2": (-2.0, -4000), "pci.force": (1.0, 2000),
            "alt.flow": (-0.75, -1500), "u1.a": (0.125, 250), "u2.b": (0.25, 500), "u3.c": (0.15, 300)}
boards = ["port", "pci", "alt", "u1", "u2", "u3"]
rows = list(csv.reader(open(csv_path, newline="")))
header, units, body = rows[0], rows[1], rows[2:]
assert header[:2] == ["sweep", "due_time"], header
for b in boards:
    assert b + "/time" in header and b + "/fault_flags" in header, (b, header)
assert "port.unused" not in header, header
for name in expected:
    assert name in header and name + "/raw" in header, (name, header)
unit_of = dict(zip(header, units))
assert units[0] == "units" and unit_of["port.t1"] == "degC" and unit_of["pci.force"] == "kN" and unit_of["u3.c"] == "", units
assert unit_of["alt.flow"] == "l/min" and unit_of["u1.a/raw"] == "count", units
assert len(body) >= 100, len(body)
assert [int(r[0]) for r in body] == sorted(int(r[0]) for r in body), "sweeps out of order"
col = {name: i for i, name in enumerate(header)}
def when(text): return datetime.strptime(text, "%Y-%m-%dT%H:%M:%S.%f%z")
faulted = {b: 0 for b in boards}
for r in body:
    for b in boards:
        flags = r[col[b + "/fault_flags"]]
        names = [n for n in expected if n.startswith(b + ".")]
        if flags == "0x00":
            # read at the sweep's due time, within the scheduling slack (a
            # sanitizer's build is slower)
            assert abs((when(r[col[b + "/time"]]) - when(r[1])).total_seconds()) < 0.05, (b, r)
            for n in names:
                assert float(r[col[n]]) == expected[n][0] and int(r[col[n + "/raw"]]) == expected[n][1], (n, r)
        else:
            faulted[b] += 1
            assert flags == "missing" or int(flags, 16) & 0x80, (b, flags)  # NetFault, ResetFault after a reset
            for n in names:
                assert r[col[n]] == "" and r[col[n + "/raw"]] == "", (n, r)
# The boards that never went silent never faulted, and were never missing.
assert faulted["port"] == faulted["pci"] == faulted["alt"] == faulted["u1"] == 0, faulted
assert faulted["u2"] > 0 and faulted["u3"] > 0, faulted
# u2 came back: its last rows read again; u3 too, after its 4 s.
assert body[-1][col["u2/fault_flags"]] == "0x00" and body[-1][col["u3/fault_flags"]] == "0x00", body[-1]

# JSON Lines: the run line, the same sweeps, the events, the end.
lines = [json.loads(l) for l in open(jsonl_path)]
run = lines[0]
assert run["station"] == "rig.1" and [b["name"] for b in run["boards"]] == boards, run
assert run["boards"][1]["channels"] == [{"channel": 3, "name": "force", "sensor_type": None, "unit": "kN"}], run
sweeps = [l for l in lines if "sweep" in l]
assert len(sweeps) == len(body), (len(sweeps), len(body))
for s, r in zip(sweeps, body):
    assert s["run"] == run["run"] and s["sweep"] == int(r[0]) and s["due"] == r[1], (s, r)
    for b in boards:
        j = s["boards"][b]
        assert j["fault_flags"] == (None if r[col[b + "/fault_flags"]] == "missing" else r[col[b + "/fault_flags"]]), (j, r)
        for n in [n for n in expected if n.startswith(b + ".")]:
            ch = n.split(".", 1)[1]
            assert j["values"][ch] == (float(r[col[n]]) if r[col[n]] else None), (j, r)
events = [l for l in lines if "event" in l]
assert lines[-1]["sweeps"] == len(body) and lines[-1]["run"] == run["run"], lines[-1]

# u2: one fault, a reset after 1 s that brings it back, a recovery.
u2 = [(e["event"], e["detail"], when(e["time"])) for e in events if e["board"] == "u2"]
assert [e[0] for e in u2] == ["fault", "reset", "recovery"], u2
assert u2[0][1] == "NetFault; reset in 1 s" and u2[1][1] == "reset after a pause of 1 s", u2
assert (u2[1][2] - u2[0][2]).total_seconds() >= 1.0, u2
# u3: the reset after 1 s finds it still silent (and takes the library's
# 2.2 s on a silent unit); the one 2 s after that brings it back.
u3 = [(e["event"], e["detail"], when(e["time"])) for e in events if e["board"] == "u3"]
kinds = [e[0] for e in u3]
assert kinds[0] == "fault" and kinds[-1] == "recovery" and kinds.count("fault") == 1, u3
resets = [e for e in u3 if e[0] == "reset"]
assert len(resets) == 2, resets
assert resets[0][1].startswith("reset after a pause of 1 s; still faulted (") and resets[0][1].endswith("next reset in 2 s"), resets
assert resets[1][1] == "reset after a pause of 2 s", resets
assert (resets[0][2] - u3[0][2]).total_seconds() >= 1.0 and (resets[1][2] - resets[0][2]).total_seconds() >= 2.0, u3
assert not [e for e in events if e["board"] in ("port", "pci", "alt", "u1")], events

# SQLite: the same run, boards, channels, sweeps, samples and events.
db = sqlite3.connect(db_path)
assert db.execute("PRAGMA journal_mode").fetchone()[0] == "wal"
(run_no, run_id, station, sweeps_n), = db.execute("SELECT run, run_id, station, sweeps FROM runs").fetchall()
assert run_id == run["run"] and station == "rig.1" and sweeps_n == len(body), (run_id, station, sweeps_n)
assert [r[0] for r in db.execute("SELECT name FROM boards WHERE run = ? ORDER BY board", (run_no,))] == boards
assert db.execute("SELECT name, unit, logged FROM channels WHERE run = ? AND board = 0 ORDER BY channel",
                  (run_no,)).fetchall() == [("t1", "degC", 1), ("t2", "degC", 1), ("unused", "", 0)]
assert db.execute("SELECT count(*) FROM sweeps WHERE run = ?", (run_no,)).fetchone()[0] == len(body)
for r in body:
    for bi, b in enumerate(boards):
        state, fault = db.execute("SELECT state, fault_flags FROM reads WHERE run = ? AND sweep = ? AND board = ?",
                                  (run_no, int(r[0]), bi)).fetchone()
        flags = r[col[b + "/fault_flags"]]
        assert (state, fault) == (("missing", None) if flags == "missing" else ("read" if flags == "0x00" else "fault", int(flags, 16))), (state, fault, r)
query = """SELECT sw.due, sa.value, sa.raw FROM samples sa
           JOIN sweeps sw ON sw.run = sa.run AND sw.sweep = sa.sweep
           JOIN boards b ON b.run = sa.run AND b.board = sa.board
           JOIN channels c ON c.run = sa.run AND c.board = sa.board AND c.channel = sa.channel
           WHERE b.name = ? AND c.name = ? ORDER BY sw.sweep"""
u2_csv = [(r[1], float(r[col["u2.b"]]), int(r[col["u2.b/raw"]])) for r in body if r[col["u2/fault_flags"]] == "0x00"]
assert db.execute(query, ("u2", "b")).fetchall() == u2_csv
db_events = db.execute("SELECT kind, detail FROM events e JOIN boards b ON b.run = e.run AND b.board = e.board "
                       "WHERE b.name = 'u2' ORDER BY e.rowid").fetchall()
assert db_events == [(k, d) for k, d, _ in u2], db_events
PY
grep -q "sweeps in" log.err || { echo "FAIL: no summary"; failures=$((failures + 1)); }

# A second run into the same database keeps the first, told apart by its run id.
"$tool" log station.toml --count 3 >/dev/null 2>&1
pycheck "a second run is appended with a run id of its own" rig.sqlite <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
runs = db.execute("SELECT run, run_id, sweeps FROM runs ORDER BY run").fetchall()
assert len(runs) == 2 and runs[0][1] != runs[1][1] and runs[1][2] == 3, runs
assert db.execute("SELECT count(*) FROM sweeps WHERE run = ?", (runs[1][0],)).fetchone()[0] == 3
assert db.execute("SELECT count(*) FROM sweeps WHERE run = ?", (runs[0][0],)).fetchone()[0] == runs[0][2]
PY

# kill -9 in the middle of an SQLite run: the file opens and holds every
# committed sweep whole (each with all of its boards' reads and samples).
cat >kill.toml <<TOML
[station]
name = "killed"
interval = 0.01
bench = "bench.toml"
[[board]]
name = "port"
type = 213
address = 0x300
[board.channel.0]
name = "t1"
[board.channel.1]
name = "t2"
[[board]]
name = "u1"
type = 430
address = "$u1"
[board.channel.0]
name = "a"
[[output]]
kind = "sqlite"
path = "killed.sqlite"
TOML
"$tool" log kill.toml >/dev/null 2>kill.err &
pid=$!
sleep 1.6
kill -9 "$pid"
wait "$pid" 2>/dev/null
pycheck "after kill -9 the database opens with every committed sweep whole" killed.sqlite <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
assert db.execute("PRAGMA integrity_check").fetchone()[0] == "ok"
assert db.execute("SELECT ended FROM runs").fetchone()[0] is None
sweeps = [s for (s,) in db.execute("SELECT sweep FROM sweeps ORDER BY sweep")]
assert len(sweeps) >= 20 and sweeps == list(range(len(sweeps))), (len(sweeps), sweeps[:5])
reads = db.execute("SELECT count(*) FROM reads").fetchone()[0]
samples = db.execute("SELECT count(*), min(value), max(value) FROM samples WHERE board = 0 AND channel = 0").fetchone()
assert reads == 2 * len(sweeps), (reads, len(sweeps))
assert samples == (len(sweeps), 0.5, 0.5), samples
PY

# SIGINT and SIGTERM end a run after the calls in progress, every output complete.
for signal in INT TERM; do
  rm -f rig.csv rig.jsonl rig.sqlite
  "$tool" log station.toml >sig.out 2>sig.err &
  pid=$!
  for _ in $(seq 100); do [ -f rig.csv ] && [ "$(wc -l <rig.csv)" -ge 8 ] && break; sleep 0.05; done
  kill -"$signal" "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || { echo "FAIL: SIG$signal: exit $status"; cat sig.err; failures=$((failures + 1)); }
  grep -q ", interrupted" sig.err || { echo "FAIL: SIG$signal: not interrupted"; cat sig.err; failures=$((failures + 1)); }
  pycheck "SIG$signal leaves every output complete" rig.csv rig.jsonl rig.sqlite <<'PY'
import csv, json, sqlite3, sys
text = open(sys.argv[1], newline="").read()
assert text.endswith("\n"), repr(text[-40:])
rows = list(csv.reader(text.splitlines()))
assert len(rows) >= 8 and all(len(r) == len(rows[0]) for r in rows), [len(r) for r in rows]
lines = [json.loads(l) for l in open(sys.argv[2])]
assert lines[-1]["interrupted"] is True and lines[-1]["sweeps"] == len(rows) - 2, lines[-1]
db = sqlite3.connect(sys.argv[3])
assert db.execute("SELECT sweeps, interrupted FROM runs").fetchone() == (len(rows) - 2, 1)
assert db.execute("SELECT count(*) FROM sweeps").fetchone()[0] == len(rows) - 2
PY
done

# A unit that restarts (its modules reset, ChkIoNetReset tells it once) is
# set up again, within a second, and keeps being read.
cat >restart-bench.toml <<TOML
[[unit]]
type = 430
address = "$u1"
channel.default = { raw = 250 }
fault = [{ kind = "restart", after = 0.3 }]
TOML
cat >restart.toml <<TOML
[station]
name = "restarts"
interval = 0.05
bench = "restart-bench.toml"
[[board]]
name = "u1"
type = 430
address = "$u1"
[board.channel.0]
name = "a"
sensor_type = 2
[[output]]
kind = "jsonl"
path = "restart.jsonl"
TOML
expect 0 "u1 restart: the unit restarted: its settings are sent again" -- "$tool" log restart.toml --duration 1.6
pycheck "a restarted unit is set up again and read on" restart.jsonl <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
assert [l["event"] for l in lines if "event" in l] == ["restart"], lines
sweeps = [l for l in lines if "sweep" in l]
assert len(sweeps) >= 25 and all(s["boards"]["u1"]["values"] == {"a": 0.125} for s in sweeps), sweeps
PY

# On a terminal (script(1) gives it one): the live view, a line per board
# redrawn in place, the cursor shown again at the end.
if command -v script >/dev/null; then
  script -qec "'$tool' log station.toml --count 3" /dev/null >live.out 2>&1
  pycheck "a terminal shows the live view of the station" live.out <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8", errors="replace").read()
assert "\x1b[?25l\x1b[?7l" in text and "\x1b[?25h\x1b[?7h" in text, repr(text[:120])
last = text.rsplit("\x1b[8F", 1)[-1]   # the last redraw: up over the title, six boards, the counts
lines = [l.replace("\x1b[2K", "").strip() for l in last.split("\n")]
assert lines[0].startswith("station rig.1, run ") and "sweep 2 due " in lines[0], lines
assert lines[1].split() == ["port", "ok", "t1=0.5", "degC", "t2=-2", "degC"], lines
assert lines[3].split() == ["alt", "ok", "flow=-0.75", "l/min"], lines
assert lines[7] == "3 sweeps, 0 missing reads, 0 with a fault", lines
PY
fi

# The example of the docs: it checks, and runs on its bench.
expect 0 "board hall-b: type 431 at 127.77.0.2, slot 9" -- "$tool" station check "$docs/station.toml"
expect 0 "3 sweeps in" -- "$tool" log "$docs/station.toml" --count 3
pycheck "the docs' example logs its channels by name" oven-line-1.csv oven-line-1.sqlite <<'PY'
import csv, sqlite3, sys
rows = list(csv.DictReader(open(sys.argv[1], newline="")))
assert rows[0]["sweep"] == "units" and rows[0]["oven.zone1"] == "degC" and rows[0]["hall-b.humidity"] == "%", rows[0]
assert [float(r["press.force"]) for r in rows[1:]] == [1.0, 1.0, 1.0], rows
db = sqlite3.connect(sys.argv[2])
assert db.execute("SELECT count(*) FROM samples").fetchone()[0] == 3 * 6
PY

# The plot example reads a station log by name, from the CSV and from the
# database alike, with the unit labels for the axes, and draws it.
if "$py" -c 'import matplotlib' 2>/dev/null; then
  pycheck "the plot example plots a station log by channel name" "$docs" oven-line-1.csv oven-line-1.sqlite <<'PY'
import os, sys
sys.path.insert(0, sys.argv[1])
import plot_log
names = ["press.force", "cooler.flow"]
for path in sys.argv[2:]:
    start, series = plot_log.read_station_csv(path, names) if path.endswith(".csv") else plot_log.read_station_sqlite(path, names)
    assert series["press.force"][0] == "kN" and series["cooler.flow"][0] == "l/min", series
    assert [v for _, v in series["press.force"][1]] == [1.0, 1.0, 1.0], series
    assert [v for _, v in series["cooler.flow"][1]] == [-0.75, -0.75, -0.75], series
    times = [t for t, _ in series["press.force"][1]]
    assert times[0] == 0.0 and abs(times[2] - 0.2) < 1e-9, times
    plot_log.plot_station(path, names, path + ".png")
    assert os.path.getsize(path + ".png") > 10000
PY
fi

# A bad station file: every problem once, with its line.
cat >bad.toml <<'TOML'
[station]
name = "a/b"
interval = 0
[[board]]
name = "x"
type = 999
address = 0x300
[[board]]
name = "x"
type = 213
address = 0x300
slot = 3
[board.channel.0]
name = "t+1"
sensor_type = 44
[board.channel.16]
name = "y"
[[output]]
kind = "mqtt"
topic_prefix = "plant/#"
password = "secret"
TOML
"$tool" station check bad.toml >bad.out
status=$?
[ "$status" -eq 1 ] || { echo "FAIL: a bad station file: exit $status"; failures=$((failures + 1)); }
pycheck "a bad station file: every problem once, with its line" bad.out <<'PY'
import sys
got = open(sys.argv[1]).read().splitlines()
want = [("bad.toml:2:", "station name 'a/b' holds '/'"),
        ("bad.toml:3:", "'interval' = 0 must be above 0"),
        ("bad.toml:6:", "unknown board type 999"),
        ("bad.toml:9:", "board name 'x' is given twice (first at line 4)"),
        ("bad.toml:14:", "channel name 't+1' holds '+'"),
        ("bad.toml:15:", "'sensor_type' = 44 is outside 0 to 43"),
        ("bad.toml:16:", "channel '16' is not a channel number 0 to 15"),
        ("bad.toml:20:", "'topic_prefix' is topic levels"),
        ("bad.toml:21:", "'password' does not belong")]
assert len(got) == len(want), got
for line, (place, text) in zip(got, want):
    assert line.startswith(place) and text in line, (line, place, text)
PY

finish
