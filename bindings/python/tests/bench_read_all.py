#!/usr/bin/env python3
"""What Board.read_all() costs over the bare ctypes call of GetAllSensors.

A benchmark, not a test (pytest does not collect it): it loads the
simulated library (PELMORA_SIM_LIBRARY, else the usual places) with its
built-in bench, attaches the bench's network unit (type 431 at 127.0.0.2,
served by the library itself over loopback) and times, in interleaved
rounds so that a change of the machine's load hits all three alike:

  bare      dll.GetAllSensors(slot, buffer), the ctypes call alone
  list      board.read_all()
  numpy     board.read_all(numpy=True)

It prints the median time per call of each and the ratio to the bare
call.  With --max-ratio R it exits 1 when a ratio is above R.

    python3 bindings/python/tests/bench_read_all.py [--rounds N] [--calls N] [--max-ratio 1.1]
"""

import argparse
import ctypes
import importlib.util
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))

import pelmora  # noqa: E402  (the package beside this folder when not installed)

UNIT_TYPE, UNIT_ADDRESS, SLOT = 431, "127.0.0.2", 0


def per_call(function, calls):
    start = time.perf_counter()
    for _ in range(calls):
        function()
    return (time.perf_counter() - start) / calls


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=30)
    parser.add_argument("--calls", type=int, default=2000, help="calls per round and kind")
    parser.add_argument("--max-ratio", type=float, help="exit 1 if read_all costs more than this times the bare call")
    options = parser.parse_args()

    saved = os.environ.pop("PELMORA_BENCH", None)  # the built-in bench
    lib = pelmora.Library(simulated=True)
    if saved is not None:
        os.environ["PELMORA_BENCH"] = saved
    board = lib.attach(SLOT, UNIT_TYPE, UNIT_ADDRESS)
    buffer = (ctypes.c_double * board.channels)()
    bare_call = lib.dll.GetAllSensors
    kinds = {
        "bare": lambda: bare_call(SLOT, buffer),
        "list": board.read_all,
        "numpy": lambda: board.read_all(numpy=True),
    }
    if importlib.util.find_spec("numpy") is None:
        del kinds["numpy"]
    for function in kinds.values():  # warm up: the first datagrams, numpy's import
        per_call(function, options.calls // 10 + 1)
    times = {kind: [] for kind in kinds}
    for _ in range(options.rounds):
        for kind, function in kinds.items():
            times[kind].append(per_call(function, options.calls))
    board.close()

    bare = statistics.median(times["bare"])
    print(f"{lib.path}: type {UNIT_TYPE} at {UNIT_ADDRESS}, {options.rounds} rounds of {options.calls} calls")
    worst = 0.0
    for kind, samples in times.items():
        median = statistics.median(samples)
        ratio = median / bare
        if kind != "bare":
            worst = max(worst, ratio)
        print(f"  {kind:6} {median * 1e6:7.2f} us a call  {ratio:5.3f} x bare")
    if options.max_ratio is not None and worst > options.max_ratio:
        print(f"read_all costs {worst:.3f} times the bare call, more than {options.max_ratio}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
