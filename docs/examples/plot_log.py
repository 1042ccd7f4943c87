#!/usr/bin/python3
"""Plot a CSV log of `pelmora read` into a PNG: every channel over time,
readings with a fault marked.

    pelmora read --type 431 --address 127.0.0.2 --simulate --format csv \
                 --count 100 --interval 0.01 --output log.csv
    /usr/bin/python3 docs/examples/plot_log.py log.csv -o log.png

The x axis is the `time` column: seconds since the log's first reading.
A log that several runs appended to (`--append`) holds one run after
another, each with its `elapsed_s` starting again near 0; every run is
placed at its own start time and drawn as a line of its own, so that no
line runs back.  Within a run the steps come from `elapsed_s` (to the
microsecond; `time` has milliseconds).

Needs matplotlib (Debian: python3-matplotlib, for /usr/bin/python3).  It
draws without a display (the Agg backend), so it runs on a server or in CI.
"""

import argparse
import csv
import datetime
import math
import os
import sys

import matplotlib

matplotlib.use("Agg")  # no display needed
import matplotlib.pyplot as plt  # noqa: E402  (after choosing the backend)

FIXED_COLUMNS = ["time", "elapsed_s", "slot", "type", "fault_flags"]


class LogError(Exception):
    """A log that cannot be plotted, with the reason a user can act on."""


class Log:
    """A log as the plot needs it: per reading its x (seconds since the
    first reading) and fault word, per channel its values, and where each
    appended run begins."""

    def __init__(self, path, start, board_type, x, faults, values, runs, skipped):
        self.path = path
        self.start = start  # the `time` text of the first reading
        self.board_type = board_type
        self.x = x
        self.faults = faults
        self.values = values  # {"ch0": [...], ...} in the file's order
        self.runs = runs  # index of each run's first reading
        self.skipped = skipped  # (line, why) of each row left out


def parse_time(text):
    """The `time` column (ISO 8601 UTC, "Z") as an aware datetime."""
    return datetime.datetime.fromisoformat(text.replace("Z", "+00:00"))


def load_csv_log(path):
    """Reads a CSV log of `pelmora read`.  Rows that cannot be read (a row
    cut short by a run that stopped in the middle of it) are left out and
    named in `skipped`; a file that is no CSV log raises LogError."""
    try:
        with open(path, newline="") as f:
            first = f.readline()
            if first.lstrip().startswith("{"):
                raise LogError(f"{path} is a JSON Lines log; this example plots CSV logs "
                               "(pelmora read --format csv)")
            header = next(csv.reader([first]), [])
            if header[:len(FIXED_COLUMNS)] != FIXED_COLUMNS:
                raise LogError(f"{path} is not a CSV log of 'pelmora read': its first line is not a header "
                               f"starting {','.join(FIXED_COLUMNS)}")
            channels = [name for name in header if name.startswith("ch")]
            rows = list(csv.reader(f))
    except OSError as e:
        raise LogError(f"{path}: {e.strerror}") from e
    except UnicodeDecodeError as e:
        raise LogError(f"{path} is not a text file: {e}") from e

    column = {name: i for i, name in enumerate(header)}
    x, faults, values, runs, skipped = [], [], {ch: [] for ch in channels}, [], []
    start = board_type = None
    first_time = run_time = run_elapsed = previous_elapsed = None
    for number, row in enumerate(rows, start=2):
        if not row:
            continue
        if len(row) != len(header):
            skipped.append((number, f"{len(row)} of {len(header)} fields (cut short?)"))
            continue
        try:
            when = parse_time(row[column["time"]])
            elapsed = float(row[column["elapsed_s"]])
            fault = int(row[column["fault_flags"]], 16)
            readings = [float(row[column[ch]]) for ch in channels]
        except ValueError as e:
            skipped.append((number, f"a field is not a number or a time ({e})"))
            continue
        if first_time is None:
            first_time, start, board_type = when, row[column["time"]], row[column["type"]]
        # A run appended to the log starts its elapsed seconds again.
        if previous_elapsed is None or elapsed < previous_elapsed:
            runs.append(len(x))
            run_time, run_elapsed = when, elapsed
        previous_elapsed = elapsed
        x.append((run_time - first_time).total_seconds() + (elapsed - run_elapsed))
        faults.append(fault)
        for ch, value in zip(channels, readings):
            values[ch].append(value)
    if not x:
        raise LogError(f"{path}: no readings")
    return Log(path, start, board_type, x, faults, values, runs, skipped)


def with_run_breaks(log, ys):
    """The x and y of one channel, a gap (NaN) between appended runs so
    that each run is a line of its own."""
    xs_out, ys_out = [], []
    bounds = log.runs + [len(log.x)]
    for begin, end in zip(bounds, bounds[1:]):
        if xs_out:
            xs_out.append(math.nan)
            ys_out.append(math.nan)
        xs_out.extend(log.x[begin:end])
        ys_out.extend(ys[begin:end])
    return xs_out, ys_out


def plot_log(log, out, title=None):
    """Draws a loaded log into the PNG `out`."""
    fig, ax = plt.subplots(figsize=(9, 4.5), dpi=100)
    for name, ys in log.values.items():
        ax.plot(*with_run_breaks(log, ys), linewidth=1.2, label=name)
    faulted = [i for i, f in enumerate(log.faults) if f != 0]
    if faulted:
        # Every faulted reading: a red cross on each channel's value, and a
        # shaded band over its time (from the reading before it in its run).
        for ys in log.values.values():
            ax.plot([log.x[i] for i in faulted], [ys[i] for i in faulted], "x", color="red", markersize=6)
        for i in faulted:
            left = log.x[i - 1] if i > 0 and i not in log.runs else log.x[i]
            ax.axvspan(left, log.x[i], color="red", alpha=0.12, linewidth=0)
        ax.plot([], [], "x", color="red", label=f"fault ({len(faulted)} readings)")
    runs = f", {len(log.runs)} runs" if len(log.runs) > 1 else ""
    ax.set_xlabel(f"seconds since {log.start}")
    ax.set_ylabel("value (engineering units)")
    ax.set_title(title or f"type {log.board_type}: {len(log.x)} readings{runs} from {os.path.basename(log.path)}")
    ax.grid(True, alpha=0.3)
    ax.legend(loc="center left", bbox_to_anchor=(1.01, 0.5), fontsize="small", ncol=1 if len(log.values) <= 16 else 2)
    fig.tight_layout()
    fig.savefig(out)
    plt.close(fig)


def plot(path, out, title=None):
    """Loads the CSV log at `path` and draws it into `out`."""
    plot_log(load_csv_log(path), out, title)


# A station log of `pelmora log`: channels named "board.channel", plotted
# by name, with the unit labels of the station file on the axes.
#
#     pelmora log docs/examples/station.toml --count 100
#     /usr/bin/python3 docs/examples/plot_log.py oven-line-1.sqlite -c oven.zone1 -c hall-a.ambient -o s.png
#     /usr/bin/python3 docs/examples/plot_log.py oven-line-1.csv -c oven.door -o door.png


def _seconds(times):
    """ISO 8601 UTC times ("...T12:00:00.250Z") as seconds since the first."""
    from datetime import datetime

    parsed = [datetime.strptime(t, "%Y-%m-%dT%H:%M:%S.%f%z") for t in times]
    return times[0], [(t - parsed[0]).total_seconds() for t in parsed]


def read_station_csv(path, names):
    """Per name (board.channel): its unit label and its (time, value) points,
    faulted and missing sweeps left out.  The unit labels come from the
    second header line (--units-row or units_row = true), if there is one."""
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    units = rows.pop(0) if rows and rows[0]["sweep"] == "units" else {}
    if not rows:
        sys.exit(f"{path}: no sweeps")
    start, seconds = _seconds([r["due_time"] for r in rows])
    series = {}
    for name in names:
        if name not in rows[0]:
            sys.exit(f"{path}: no channel {name} (the columns are board.channel)")
        points = [(t, float(r[name])) for t, r in zip(seconds, rows) if r[name] != ""]
        series[name] = (units.get(name, ""), points)
    return start, series


def read_station_sqlite(path, names, run_id=None):
    """The same from the SQLite log, for its last run (or the run `run_id`)."""
    import sqlite3

    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    if run_id is None:
        run = db.execute("SELECT run FROM runs ORDER BY run DESC LIMIT 1").fetchone()
    else:
        run = db.execute("SELECT run FROM runs WHERE run_id = ?", (run_id,)).fetchone()
    if run is None:
        sys.exit(f"{path}: no such run")
    first = db.execute("SELECT min(due) FROM sweeps WHERE run = ?", run).fetchone()[0]
    if first is None:
        sys.exit(f"{path}: no sweeps")
    series = {}
    for name in names:
        board, _, channel = name.partition(".")
        unit = db.execute(
            "SELECT c.unit FROM channels c JOIN boards b ON b.run = c.run AND b.board = c.board "
            "WHERE c.run = ? AND b.name = ? AND c.name = ?", (run[0], board, channel)).fetchone()
        if unit is None:
            sys.exit(f"{path}: no channel {name} in the run")
        rows = db.execute(
            "SELECT sw.due, sa.value FROM samples sa "
            "JOIN sweeps sw ON sw.run = sa.run AND sw.sweep = sa.sweep "
            "JOIN boards b ON b.run = sa.run AND b.board = sa.board "
            "JOIN channels c ON c.run = sa.run AND c.board = sa.board AND c.channel = sa.channel "
            "WHERE sa.run = ? AND b.name = ? AND c.name = ? ORDER BY sw.sweep", (run[0], board, channel)).fetchall()
        _, seconds = _seconds([first] + [r[0] for r in rows])
        series[name] = (unit[0], list(zip(seconds[1:], [r[1] for r in rows])))
    return first, series


def plot_station(path, names, out, title=None):
    """Each named channel over time; channels of one unit label share an axis
    (labelled with it), a second label gets a second axis."""
    reader = read_station_sqlite if path.endswith((".sqlite", ".db")) else read_station_csv
    start, series = reader(path, names)
    fig, ax = plt.subplots(figsize=(9, 4.5), dpi=100)
    axes = {}
    for name, (unit, points) in series.items():
        if unit not in axes:
            axes[unit] = ax if not axes else ax.twinx()
            if len(axes) > 2:  # a third label on: each right axis further out
                axes[unit].spines["right"].set_position(("axes", 1 + 0.14 * (len(axes) - 2)))
            axes[unit].set_ylabel(unit or "value")
        axes[unit].plot([p[0] for p in points], [p[1] for p in points], linewidth=1.2, label=f"{name} [{unit}]" if unit else name,
                        color=f"C{list(series).index(name)}")
    ax.set_xlabel(f"seconds since {start}")
    ax.set_title(title or f"{', '.join(names)} from {os.path.basename(path)}")
    ax.grid(True, alpha=0.3)
    fig.legend(loc="upper right", fontsize="small")
    fig.tight_layout()
    fig.savefig(out)


def main():
    parser = argparse.ArgumentParser(description="Plot a CSV log of 'pelmora read' into a PNG.")
    parser.add_argument("log", help="the CSV log (pelmora read --format csv --output LOG.csv)")
    parser.add_argument("-o", "--output", required=True, help="the PNG to write")
    parser.add_argument("--title", help="a title of your own")
    parser.add_argument("-c", "--channel", action="append",
                        help="a station log's channel by name, board.channel (again for more); "
                             "the log is then a 'pelmora log' CSV or SQLite file")
    args = parser.parse_args()
    if args.channel:
        plot_station(args.log, args.channel, args.output, args.title)
        return
    try:
        log = load_csv_log(args.log)
    except LogError as e:
        sys.exit(f"plot_log.py: {e}")
    for line, why in log.skipped:
        print(f"plot_log.py: {args.log}:{line}: row left out: {why}", file=sys.stderr)
    try:
        plot_log(log, args.output, args.title)
    except OSError as e:
        sys.exit(f"plot_log.py: cannot write {args.output}: {e.strerror}")


if __name__ == "__main__":
    main()
