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


def main():
    parser = argparse.ArgumentParser(description="Plot a CSV log of 'pelmora read' into a PNG.")
    parser.add_argument("log", help="the CSV log (pelmora read --format csv --output LOG.csv)")
    parser.add_argument("-o", "--output", required=True, help="the PNG to write")
    parser.add_argument("--title", help="a title of your own")
    args = parser.parse_args()
    plot(args.log, args.output, args.title)


if __name__ == "__main__":
    main()
