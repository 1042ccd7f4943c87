"""Every Board method against a simulated IoNet unit in another process, over
real UDP on loopback: values checked against what the unit holds, and what
reached the unit checked in the requests it printed."""

import pytest

import pelmora
from pelmora import StatusFlags
from support import pattern_count

TYPE = 431
PATTERN = [pattern_count(TYPE, ch) for ch in range(16)]
MODULE0, MODULE1 = 0x2B0, 0x2B4   # data ports of the unit's two modules


MARKER = [(MODULE0, 0x07)]         # the read of channel 7's raw count


def printed_through_marker(board, unit):
    """Reads channel 7's raw count and waits until the unit printed it; returns how many it printed."""
    before = len(unit.requests())
    assert board.raw(7) == PATTERN[7]
    while True:
        found = unit.wait_requests(before + 1)
        assert len(found) > before, "the unit did not print the marker"
        if found[-1].writes() == MARKER:
            return len(found)
        before = len(found)


def sent_by(board, unit, action):
    """The requests that `action(board)` made the unit print, between two marker reads."""
    start = printed_through_marker(board, unit)
    action(board)
    end = printed_through_marker(board, unit)
    return unit.requests()[start:end - 1]


class TestReading:
    def test_every_reading_is_what_the_unit_holds(self, unit_board, lib):
        assert unit_board.raw_all() == PATTERN
        assert [unit_board.raw(ch) for ch in range(16)] == PATTERN
        # Sensor type 2 after the reset: 0.0005 per count.
        expected = [lib.convert(2, raw) for raw in PATTERN]
        assert unit_board.read_all() == expected
        assert [unit_board.read(ch) for ch in range(16)] == expected
        assert expected[0] == pytest.approx(0.617) and expected[7] == pytest.approx(16.3835)
        assert [unit_board.ambient(g) for g in range(2)] == [21.5, 22.5]

    def test_identity_and_words(self, unit_board, lib, pattern_unit):
        assert unit_board.firmware_version == 0x0123
        assert unit_board.product_id == TYPE
        assert unit_board.unit_version == 0x0100
        assert unit_board.address == lib.inet_aton(pattern_unit.address)
        assert unit_board.status == StatusFlags.READY
        assert unit_board.faults == 0
        assert unit_board.check_reset() is False

    def test_numpy_arrays(self, unit_board, lib):
        np = pytest.importorskip("numpy")
        values = unit_board.read_all(numpy=True)
        raws = unit_board.raw_all(numpy=True)
        assert isinstance(values, np.ndarray) and values.dtype == np.float64
        assert isinstance(raws, np.ndarray) and raws.dtype == np.int16
        assert raws.tolist() == PATTERN
        assert values.tolist() == [lib.convert(2, raw) for raw in PATTERN]

    def test_without_numpy_a_list(self, unit_board, monkeypatch):
        monkeypatch.setattr(pelmora.board, "_numpy", lambda: None)
        assert unit_board.raw_all(numpy=True) == PATTERN
        assert isinstance(unit_board.read_all(numpy=True), list)

    def test_outside_the_board_value_error_and_nothing_sent(self, unit_board, pattern_unit):
        def outside(board):
            for call in (lambda: board.read(16), lambda: board.raw(-1), lambda: board.ambient(2),
                         lambda: board.set_sensor_type(0, 44)):
                with pytest.raises(ValueError):
                    call()

        assert sent_by(unit_board, pattern_unit, outside) == []


def test_the_unit_program_with_its_bench_of_zeros(lib, plain_unit, closing):
    board = lib.attach(0, TYPE, plain_unit.address)
    closing(board)
    assert board.raw_all() == [0] * 16 and board.read_all() == [0.0] * 16
    assert (board.firmware_version, board.product_id, board.unit_version) == (0x0100, TYPE, 0x0100)
    assert board.ambient(1) == 0.0 and board.faults == 0
    # Reading all 16 channels of a 431 is one request of 43 bytes, for the
    # raw counts and the values alike: the group read of each module.
    requests = plain_unit.wait_until(lambda found: sum(len(r.raw) == 43 for r in found) >= 2)
    read_alls = [r for r in requests if len(r.raw) == 43]
    assert [r.writes() for r in read_alls] == [[(MODULE0, 0x58), (MODULE1, 0x58)]] * 2


class TestSetUp:
    def test_sensor_types_convert_and_reach_the_module(self, unit_board, pattern_unit, lib):
        requests = sent_by(unit_board, pattern_unit, lambda b: (b.set_sensor_type(0, 26), b.set_sensor_type(9, 8)))
        # Set-sensor-type is 0x10 | channel of the module, then the board's code for the type.
        assert [r.writes() for r in requests] == [[(MODULE0, 0x10), (MODULE0, 0x0F)],
                                                  [(MODULE1, 0x11), (MODULE1, 0x01)]]
        assert unit_board.read(0) == 1234.0
        assert unit_board.read(9) == pytest.approx(PATTERN[9] * 0.1)
        assert unit_board.read_all()[9] == lib.convert(8, PATTERN[9])

    def test_a_type_the_unit_does_not_take_is_not_sent(self, unit_board, pattern_unit):
        assert sent_by(unit_board, pattern_unit, lambda b: b.set_sensor_type(1, 0)) == []
        assert unit_board.read(1) == -1.0  # still type 2

    @pytest.mark.parametrize("action, writes", [
        (lambda b: b.set_filter(3, 0x5A), [(MODULE0, 0x63), (MODULE0, 0x5A)]),
        (lambda b: b.set_filter(11, 7), [(MODULE1, 0x63), (MODULE1, 0x07)]),
        (lambda b: b.set_fail_mode(2, True), [(MODULE0, 0x50), (MODULE0, 0xFF)]),
        (lambda b: b.set_fail_mode(10, False), [(MODULE1, 0x50), (MODULE1, 0x00)]),
        (lambda b: b.gage.span(4, -300), [(MODULE0, 0xD4), (MODULE0, 0xFE), (MODULE0, 0xD4)]),
        (lambda b: b.gage.tare(5), [(MODULE0, 0x75)]),
        (lambda b: b.gage.zero(14), [(MODULE1, 0xB6)]),
        (lambda b: b.write_register(0x2B8, 0x12), [(0x2B8, 0x12)]),
        (lambda b: b.low_power(True), [(MODULE0, 0x43), (MODULE1, 0x43)]),
        (lambda b: b.low_power(False), [(MODULE0, 0x42), (MODULE1, 0x42)]),
        (lambda b: b.reject_50hz(), [(MODULE0, 0x48), (MODULE1, 0x48)]),
        (lambda b: b.hi_speed(), [(MODULE0, 0xF0), (MODULE0, 0x08), (MODULE0, 0x00),
                                  (MODULE1, 0xF0), (MODULE1, 0x08), (MODULE1, 0x00)]),
    ], ids=["filter", "filter-module1", "fail-on", "fail-off-module1", "span", "tare", "zero-module1",
            "write-register", "low-power-on", "low-power-off", "reject-50hz", "hi-speed"])
    def test_each_set_up_is_one_request_with_its_bytes(self, unit_board, pattern_unit, action, writes):
        requests = sent_by(unit_board, pattern_unit, action)
        assert [r.writes() for r in requests] == [writes]

    def test_coefficients_go_as_three_board_floats(self, unit_board, pattern_unit):
        (request,) = sent_by(unit_board, pattern_unit, lambda b: b.set_coefficients(1, 1.0, 2.0, 0.5))
        written = request.writes()
        assert written[0] == (MODULE0, 0xC1) and len(written) == 13
        assert {port for port, _ in written} == {MODULE0}

    def test_time_out_is_sent_and_capped(self, unit_board, pattern_unit):
        requests = sent_by(unit_board, pattern_unit, lambda b: (b.set_timeout(5000), b.set_timeout(2**24)))
        assert [r.timeouts() for r in requests] == [[5000], [0xFFFFFF]]

    def test_modes_show_in_status_and_are_sent_once_until_reset(self, unit_board, pattern_unit):
        requests = sent_by(unit_board, pattern_unit, lambda b: (b.hi_speed(), b.hi_speed(), b.reject_50hz(),
                                                                 b.reject_50hz(), b.low_power(True)))
        assert len(requests) == 3
        assert unit_board.status == (StatusFlags.READY | StatusFlags.HI_SPEED | StatusFlags.REJECT_50HZ
                                     | StatusFlags.LOW_POWER)
        unit_board.low_power(False)
        assert not unit_board.status & StatusFlags.LOW_POWER
        unit_board.set_sensor_type(0, 26)
        unit_board.reset()
        assert unit_board.status == StatusFlags.READY
        assert unit_board.read(0) == pytest.approx(0.617)  # back to type 2


class TestGageAndCalibration:
    def test_calibration_value_and_word_round_trip_through_the_unit(self, unit_board, pattern_unit):
        requests = sent_by(unit_board, pattern_unit, lambda b: b.gage.set_cal(3, 2.5, 1234))
        assert len(requests) == 2  # one write, one read-back that matched
        assert unit_board.gage.get_cal(3) == (2.5, 1234)
        assert unit_board.gage.get_cal(4) == (0.0, 0)

    def test_a_value_the_board_float_cannot_hold_is_written_three_times(self, unit_board, pattern_unit):
        requests = sent_by(unit_board, pattern_unit, lambda b: b.gage.set_cal(2, 0.1, -7))
        assert len(requests) == 6  # three writes, three read-backs
        value, word = unit_board.gage.get_cal(2)
        assert value != 0.1 and value == pytest.approx(0.1, abs=1e-7)
        assert word == -7

    def test_calibrate_sends_counts_of_the_sensor_type(self, unit_board, pattern_unit):
        answers = []
        requests = sent_by(unit_board, pattern_unit,
                           lambda b: answers.extend([b.calibrate(0, 3, 1.0), b.calibrate(9, 1, -0.5)]))
        # 1.0 and -0.5 at 0.0005 per count: 2000 and -1000 counts; the unit echoes them.
        assert answers == [2000.0, -1000.0]
        assert requests[0].writes() == [(MODULE0, 0xE0), (MODULE0, 3), (MODULE0, 0x07), (MODULE0, 0xD0)]
        assert requests[1].writes() == [(MODULE1, 0xE1), (MODULE1, 1), (MODULE1, 0xFC), (MODULE1, 0x18)]


class TestLowLevel:
    def test_diagnostic_returns_the_reply_bytes(self, unit_board):
        assert unit_board.diagnostic(0, 0x04, 0, 2) == TYPE.to_bytes(2, "big")   # product identity
        assert unit_board.diagnostic(8, 0x05, 0, 2) == (0x0123).to_bytes(2, "big")  # firmware, module 1

    def test_diagnostic_without_reply(self, unit_board, pattern_unit):
        results = []
        requests = sent_by(unit_board, pattern_unit, lambda b: results.append(b.diagnostic(0, 0x08, 0)))
        assert results == [b""]
        assert [r.writes() for r in requests] == [[(MODULE0, 0xF0), (MODULE0, 0x08), (MODULE0, 0x00)]]

    def test_registers_read_the_unit_bus(self, unit_board):
        assert unit_board.read_register(0x2B1) == 0x80   # module 0 status: ready
        assert unit_board.read_register(0x2B5) == 0x80   # module 1 status
        assert unit_board.read_register(0x2B8) == 0xFF   # nothing on the bus there
