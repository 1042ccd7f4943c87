"""The thread-safety promise: calls on one board never overlap (checked in the
unit's request log, and on a stand-in library that watches for overlap), and
different boards run in parallel."""

import threading
import time

import pytest

import pelmora
from support import pattern_count, start_pattern_unit

TYPE = 431
PATTERN = [pattern_count(TYPE, ch) for ch in range(16)]
ROUNDS = 25

# One call per thread, each with the answer the unit gives.
CALLS = {
    "raw_all": (lambda b: b.raw_all(), PATTERN),
    "raw5": (lambda b: b.raw(5), PATTERN[5]),
    "ambient1": (lambda b: b.ambient(1), 22.5),
    "firmware": (lambda b: b.firmware_version, 0x0123),
}


def run_threads(targets):
    errors = []

    def guarded(target):
        try:
            target()
        except BaseException as error:  # reported below, in the test's thread
            errors.append(error)

    threads = [threading.Thread(target=guarded, args=(t,)) for t in targets]
    for t in threads:
        t.start()
    for t in threads:
        t.join(timeout=60)
    assert not errors, errors
    assert not any(t.is_alive() for t in threads)


def test_threads_sharing_a_board_never_interleave_their_requests(unit_board, pattern_unit):
    # What each call looks like on the wire, alone.
    printed = len(pattern_unit.wait_requests(0, timeout=0))
    for call, _ in CALLS.values():
        call(unit_board)
    alone = pattern_unit.wait_requests(printed + len(CALLS))[-len(CALLS):]
    shapes = {r.shape() for r in alone}
    assert len(shapes) == len(CALLS)
    before = len(pattern_unit.requests())

    results = {name: [] for name in CALLS}

    def worker(name):
        call, _ = CALLS[name]
        for _ in range(ROUNDS):
            results[name].append(call(unit_board))

    run_threads([lambda n=name: worker(n) for name in CALLS])

    for name, (_, expected) in CALLS.items():
        assert results[name] == [expected] * ROUNDS, name
    assert unit_board.faults == 0
    requests = pattern_unit.wait_requests(before + ROUNDS * len(CALLS))[before:]
    # Exactly one request per call, each whole (one of the four shapes),
    # under consecutive sequence numbers: no call ran inside another.
    assert len(requests) == ROUNDS * len(CALLS)
    assert all(r.shape() in shapes for r in requests)
    assert len({r.port for r in requests}) == 1
    first = requests[0].sequence
    assert [r.sequence for r in requests] == [(first + i) % 65536 for i in range(len(requests))]


def test_boards_on_different_slots_run_side_by_side(lib, closing):
    units = [start_pattern_unit() for _ in range(3)]
    try:
        boards = [lib.attach(6 + i, TYPE, u.address) for i, u in enumerate(units)]
        for b in boards:
            closing(b)
        run_threads([lambda b=b: [b.raw_all() for _ in range(ROUNDS)] for b in boards])
        assert all(b.raw_all() == PATTERN and b.faults == 0 for b in boards)
    finally:
        for u in units:
            u.stop()


# --- the locks on a stand-in library ----------------------------------------



def test_calls_on_one_slot_never_overlap(fake):
    lib, dll = fake
    dll.behaviour["GetSensorData"] = lambda slot, channel: time.sleep(0.0005) or 1.5
    board = lib.attach(0, 213, 0x300, reset=False)
    run_threads([lambda: [board.read(3) for _ in range(50)] for _ in range(4)])
    assert dll.names_called().count("GetSensorData") == 200
    assert dll.overlaps == []
    assert len({thread for name, _, thread in dll.calls if name == "GetSensorData"}) == 4


def test_calls_on_different_slots_run_at_the_same_time(fake):
    lib, dll = fake
    # Each call waits for the other board's call to be running too: with one
    # lock for all slots this would never meet.
    meeting = threading.Barrier(2, timeout=5)

    def meet(slot, channel):
        meeting.wait()
        return 0.0

    dll.behaviour["GetSensorData"] = meet
    boards = [lib.attach(slot, 213, 0x300 + 0x10 * slot, reset=False) for slot in (1, 2)]
    run_threads([lambda b=b: b.read(0) for b in boards])


def test_close_and_attach_wait_for_the_call_in_progress(fake):
    lib, dll = fake
    running, release = threading.Event(), threading.Event()

    def slow_read(slot, channel):
        running.set()
        release.wait(5)
        return 2.0

    dll.behaviour["GetSensorData"] = slow_read
    board = lib.attach(0, 213, 0x300, reset=False)
    reader = threading.Thread(target=board.read, args=(1,))
    reader.start()
    assert running.wait(5)

    def close_and_attach():
        board.close()
        lib.attach(0, 431, "127.0.0.2", reset=False)

    closer = threading.Thread(target=close_and_attach)
    closer.start()
    time.sleep(0.05)
    # While the read runs, neither the detach nor the new attach has started.
    assert dll.names_called()[-1] == "GetSensorData"
    release.set()
    reader.join(5)
    closer.join(5)
    names = dll.names_called()
    read_end = names.index("GetSensorData") + 2  # its fault word after it
    assert names[read_end - 1] == "GetFaultFlags"
    assert names[read_end:].count("SetBoardAttr") == 2
    assert dll.overlaps == []
    with pytest.raises(ValueError, match="closed"):
        board.read(1)
