"""Faults as exceptions: a unit that never answers, the on_fault modes,
recovery by reset, failed attaches; and the fault frame on a stand-in library
where a real board cannot be made to fail quickly."""

import sys
import time
import warnings

import pytest

import pelmora
from pelmora import BoardFault, BoardFaultWarning, FaultFlags
from support import SilentUnit, start_pattern_unit


def test_a_silent_unit_raises_net_after_three_tries_and_reset_recovers(lib, closing):
    silent = SilentUnit()
    try:
        board = lib.attach(0, 431, silent.address, reset=False)
        closing(board)
        start = time.monotonic()
        with pytest.raises(BoardFault) as caught:
            board.read(0)
        elapsed = time.monotonic() - start
        tries = silent.received()

        fault = caught.value
        assert fault.slot == 0 and fault.call == "GetSensorData"
        assert fault.faults & FaultFlags.NET and fault.new & FaultFlags.NET
        assert FaultFlags.NET in fault.advice and "reset the board" in fault.advice[FaultFlags.NET]
        assert "NET" in str(fault) and "0x80" in str(fault)
        # Three requests of 0.2 s each, each under a sequence number of its own.
        assert len(tries) == 3 and len({t.sequence for t in tries}) == 3
        assert 0.55 <= elapsed < 2.0

        # The bit blocks until reset: the next call raises at once, sends
        # nothing, and tells that the bit was set before it.
        with pytest.raises(BoardFault) as again:
            board.read_all()
        assert again.value.new == 0 and again.value.faults & FaultFlags.NET
        assert silent.received() == []
        # Reading the words never raises.
        assert board.faults & FaultFlags.NET
        board.status

        board.on_fault = "warn"
        with pytest.warns(BoardFaultWarning) as warned:
            assert board.raw(3) == 0
        assert warned[0].message.fault.faults & FaultFlags.NET
        assert warned[0].filename == __file__  # the warning points at the caller

        board.on_fault = "ignore"
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            assert board.read(1) == 0.0
        assert silent.received() == []
    finally:
        silent.close()

    # The unit comes up at the same address: reset clears the bit and reads work.
    board.on_fault = "raise"
    unit = start_pattern_unit(address=silent.address)
    try:
        board.reset()
        assert board.faults == 0
        assert board.read(0) == pytest.approx(0.617)
    finally:
        unit.stop()


@pytest.mark.parametrize("board_type, address", [(213, 0x300), (321, (1, 4)), (541, 0x340)])
def test_local_bus_boards_fail_to_attach_without_boards(lib, board_type, address):
    # On Linux the library answers the driver's requests itself: with no
    # declared port range and no card of the family the registration is
    # refused (ATTACH); elsewhere there is no driver to open (OPEN).
    with pytest.raises(pelmora.AttachError) as caught:
        lib.attach(2, board_type, address)
    error = caught.value
    expected, word = (FaultFlags.ATTACH, "0x10") if sys.platform.startswith("linux") else (FaultFlags.OPEN, "0x08")
    assert error.faults == expected and error.slot == 2 and error.board_type == board_type
    assert "registered" in error.meaning if expected == FaultFlags.ATTACH else "driver" in error.meaning
    assert word in str(error)
    assert all(b.slot != 2 for b in lib.boards)


def test_an_unknown_on_fault_mode_is_refused_before_attaching(lib):
    unit = start_pattern_unit()
    try:
        with pytest.raises(ValueError, match="on_fault"):
            lib.attach(13, 431, unit.address, on_fault="explode")
        assert lib.faults(13) == 0x58  # never attached
    finally:
        unit.stop()


# --- the fault frame on a stand-in library -----------------------------------



def test_reset_raises_only_if_it_leaves_a_fault(fake):
    lib, dll = fake
    board = lib.attach(0, 431, "127.0.0.2", reset=False)
    dll.faults[0] = 0x80
    dll.behaviour["ResetBoard"] = lambda slot: dll.faults.update({slot: 0})
    board.reset()  # clears NET: no exception
    dll.behaviour["ResetBoard"] = lambda slot: dll.faults.update({slot: 0x86})
    with pytest.raises(BoardFault) as caught:
        board.reset()
    assert caught.value.faults == 0x86 and caught.value.new == 0x86


def test_an_attach_whose_reset_fails_frees_the_slot(fake):
    lib, dll = fake
    dll.behaviour["ResetBoard"] = lambda slot: dll.faults.update({slot: 0x86})
    with pytest.raises(BoardFault):
        lib.attach(5, 431, "127.0.0.2")
    assert lib.boards == []
    assert ("SetBoardAttr", (5, 0, 0)) in [(n, a) for n, a, _ in dll.calls]


def test_attach_error_carries_the_failed_boards_word(fake):
    lib, dll = fake
    dll.behaviour["SetBoardAttr"] = lambda slot, t, a: 0
    dll.faults[4] = 0x10
    with pytest.raises(pelmora.AttachError) as caught:
        lib.attach(4, 320, (2, 7))
    assert caught.value.faults == FaultFlags.ATTACH and caught.value.address == 2 << 16 | 7
    assert "registered or found" in caught.value.meaning


def test_open_and_attach_bits_alone_do_not_raise_but_reply_command_reset_net_do(fake):
    lib, dll = fake
    board = lib.attach(0, 213, 0x300, reset=False)
    for word in (0x08, 0x10, 0x40, 0x58):
        dll.faults[0] = word
        board.read(0)
    for word in (0x01, 0x02, 0x04, 0x80):
        dll.faults[0] = word
        with pytest.raises(BoardFault):
            board.read(0)


def test_one_fault_word_read_per_call_and_the_new_bits_from_the_word_before(fake):
    lib, dll = fake
    board = lib.attach(0, 431, "127.0.0.2", reset=False)
    dll.calls.clear()
    board.read_all()
    board.read(3)
    assert dll.names_called() == ["GetAllSensors", "GetFaultFlags", "GetSensorData", "GetFaultFlags"]
    dll.behaviour["GetAllSensors"] = lambda slot, values: dll.faults.update({slot: 0x01})
    with pytest.raises(BoardFault) as first:
        board.read_all()
    assert first.value.new == 0x01 and first.value.call == "GetAllSensors"
    dll.behaviour["GetAllSensors"] = lambda slot, values: dll.faults.update({slot: 0x81})
    with pytest.raises(BoardFault) as second:
        board.read_all()
    assert (second.value.faults, second.value.new) == (0x81, 0x80)

    board.on_fault = "warn"
    with pytest.warns(BoardFaultWarning) as warned:
        board.read_all()
        board.raw_all(numpy=True)
        board.read(0)
    assert [w.filename for w in warned] == [__file__] * 3  # each points at the caller


def test_each_read_of_every_channel_is_a_copy_of_its_own(fake):
    np = pytest.importorskip("numpy")
    lib, dll = fake
    board = lib.attach(0, 213, 0x300, reset=False)
    counts = iter(range(1, 100))
    dll.behaviour["GetAllSensors"] = lambda slot, values: values.__setitem__(15, float(next(counts)))
    dll.behaviour["DiagFunc1"] = lambda slot, values: values.__setitem__(0, next(counts))
    first, second = board.read_all(), board.read_all()
    array, again = board.read_all(numpy=True), board.read_all(numpy=True)
    raws, more = board.raw_all(numpy=True), board.raw_all()
    assert (first[15], second[15], array[15], again[15]) == (1.0, 2.0, 3.0, 4.0)
    assert len(first) == 16 and isinstance(first, list) and array.dtype == np.float64
    assert (raws[0], more[0]) == (5, 6) and raws.dtype == np.int16
