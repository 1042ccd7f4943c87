#!/usr/bin/python3
"""Plot a CSV log of `pelmora read` into a PNG: every channel over time,
readings with a fault marked.

    pelmora read --type 431 --address 127.0.0.2 --simulate --format csv \
                 --count 100 --interval 0.01 --output log.csv
    /usr/bin/python3 docs/examples/plot_log.py log.csv -o log.png

Needs matplotlib (Debian: python3-matplotlib, for /usr/bin/python3).  It
draws without a display (the Agg backend), so it runs on a server or in CI.
"""

import argparse
import csv
import os
import sys

import matplotlib

matplotlib.use("Agg")  # no display needed
import matplotlib.pyplot as plt  # noqa: E402  (after choosing the backend)


def read_log(path):
    """The log's columns: elapsed seconds, fault words, and per channel
    name its values, in the file's order."""
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    if not rows:
        sys.exit(f"{path}: no readings")
    channels = [name for name in rows[0] if name.startswith("ch")]
    elapsed = [float(r["elapsed_s"]) for r in rows]
    faults = [int(r["fault_flags"], 16) for r in rows]
    values = {ch: [float(r[ch]) for r in rows] for ch in channels}
    return rows[0]["time"], rows[0]["type"], elapsed, faults, values


def plot(path, out, title=None):
    start, board_type, elapsed, faults, values = read_log(path)
    fig, ax = plt.subplots(figsize=(9, 4.5), dpi=100)
    for name, ys in values.items():
        ax.plot(elapsed, ys, linewidth=1.2, label=name)
    faulted = [i for i, f in enumerate(faults) if f != 0]
    if faulted:
        # Every faulted reading: a red cross on each channel's value, and a
        # shaded band over its time.
        for name, ys in values.items():
            ax.plot([elapsed[i] for i in faulted], [ys[i] for i in faulted], "x", color="red", markersize=6)
        for i in faulted:
            left = elapsed[i - 1] if i > 0 else elapsed[i]
            ax.axvspan(left, elapsed[i], color="red", alpha=0.12, linewidth=0)
        ax.plot([], [], "x", color="red", label=f"fault ({len(faulted)} readings)")
    ax.set_xlabel(f"seconds since {start}")
    ax.set_ylabel("value (engineering units)")
    ax.set_title(title or f"type {board_type}: {len(elapsed)} readings from {os.path.basename(path)}")
    ax.grid(True, alpha=0.3)
    ax.legend(loc="center left", bbox_to_anchor=(1.01, 0.5), fontsize="small", ncol=1 if len(values) <= 16 else 2)
    fig.tight_layout()
    fig.savefig(out)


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
    plot(args.log, args.output, args.title)


if __name__ == "__main__":
    main()
