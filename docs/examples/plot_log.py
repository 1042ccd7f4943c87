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


def main():
    parser = argparse.ArgumentParser(description="Plot a CSV log of 'pelmora read' into a PNG.")
    parser.add_argument("log", help="the CSV log (pelmora read --format csv --output LOG.csv)")
    parser.add_argument("-o", "--output", required=True, help="the PNG to write")
    parser.add_argument("--title", help="a title of your own")
    args = parser.parse_args()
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
