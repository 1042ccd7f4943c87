"""Arguments are checked before any call: a wrong type raises TypeError, a
value the export would cut (beyond 16 signed bits, a byte beyond 8, beyond
32 bits), a channel or group the board does not have and a sensor type
beyond 43 raise ValueError, and nothing reaches the library."""

import pytest

import pelmora

I16_OUT = [32768, -32769, 65536 + 3]
BYTE_OUT = [256, -1]

BOARD_CASES = [
    # (call, exception)
    *[(lambda b, v=v: b.read(v), ValueError) for v in I16_OUT],
    (lambda b: b.read("3"), TypeError),
    (lambda b: b.read(3.0), TypeError),
    (lambda b: b.read(True), TypeError),
    (lambda b: b.read(None), TypeError),
    (lambda b: b.raw(70000), ValueError),
    (lambda b: b.ambient(2**31), ValueError),
    (lambda b: b.set_sensor_type(0, 65536 + 2), ValueError),
    (lambda b: b.set_sensor_type(0, "2"), TypeError),
    *[(lambda b, v=v: b.set_filter(0, v), ValueError) for v in BYTE_OUT],
    (lambda b: b.set_filter(0, b"\x05"), TypeError),
    (lambda b: b.set_fail_mode(0, "yes"), TypeError),
    (lambda b: b.low_power(None), TypeError),
    (lambda b: b.calibrate(0, 256, 1.0), ValueError),
    (lambda b: b.calibrate(0, 3, "1.0"), TypeError),
    (lambda b: b.set_coefficients(0, 1, 2, None), TypeError),
    (lambda b: b.gage.set_cal(0, 1.0, 40000), ValueError),
    (lambda b: b.gage.set_cal(0, "1.0", 0), TypeError),
    (lambda b: b.gage.span(0, 32768), ValueError),
    (lambda b: b.gage.tare(-40000), ValueError),
    (lambda b: b.gage.get_cal(1.5), TypeError),
    (lambda b: b.set_timeout(-1), ValueError),
    (lambda b: b.set_timeout(2**31), ValueError),
    (lambda b: b.write_register(0x2B8, 256), ValueError),
    (lambda b: b.read_register(0x10000), ValueError),
    (lambda b: b.write_register(0x2B8, -1), ValueError),
    (lambda b: b.diagnostic(0, 4, 0, 128), ValueError),
    (lambda b: b.diagnostic(0, 4, 0, -1), ValueError),
    (lambda b: b.diagnostic(0, 256, 0, 2), ValueError),
    (lambda b: b.diagnostic(0, 4, 0, 2.0), TypeError),
    # The board is a 431: 16 channels, 2 groups.
    (lambda b: b.read(16), ValueError),
    (lambda b: b.read(-1), ValueError),
    (lambda b: b.raw(16), ValueError),
    (lambda b: b.ambient(2), ValueError),
    (lambda b: b.ambient(-1), ValueError),
    (lambda b: b.set_sensor_type(16, 2), ValueError),
    (lambda b: b.set_sensor_type(0, 44), ValueError),
    (lambda b: b.set_sensor_type(0, -1), ValueError),
    (lambda b: b.set_filter(16, 3), ValueError),
    (lambda b: b.set_fail_mode(-1, True), ValueError),
    (lambda b: b.calibrate(16, 3, 1.0), ValueError),
    (lambda b: b.set_coefficients(16, 1.0, 2.0, 3.0), ValueError),
    (lambda b: b.gage.set_cal(16, 1.0, 0), ValueError),
    (lambda b: b.gage.get_cal(16), ValueError),
    (lambda b: b.gage.span(16, 100), ValueError),
    (lambda b: b.gage.zero(16), ValueError),
    (lambda b: b.diagnostic(16, 4, 0, 2), ValueError),
]


@pytest.fixture
def fake_board(stand_in):
    system = stand_in(windows=False, bits=64, files={"/fake/libpelmora.so.1": b""},
                      loadable={"/fake/libpelmora.so.1"})
    lib = pelmora.Library("/fake/libpelmora.so.1")
    dll = system.dlls["/fake/libpelmora.so.1"]
    board = lib.attach(0, 431, "127.0.0.2", reset=False)
    dll.calls.clear()
    return board, dll


@pytest.mark.parametrize("call, error", BOARD_CASES)
def test_bad_board_arguments_never_reach_the_library(fake_board, call, error):
    board, dll = fake_board
    with pytest.raises(error):
        call(board)
    assert dll.calls == []


def test_the_edges_and_other_integer_types_are_passed_as_they_are(fake_board):
    board, dll = fake_board
    np = pytest.importorskip("numpy")
    board.read(15)
    board.read(0)
    board.set_filter(np.int64(3), np.uint8(255))
    board.set_fail_mode(1, 2)        # any nonzero flag is on
    board.low_power(0)
    board.calibrate(0, 3, 7)         # an int is a number
    board.set_timeout(2**31 - 1)
    calls = [(n, a) for n, a, _ in dll.calls if n != "GetFaultFlags"]
    assert calls == [("GetSensorData", (0, 15)), ("GetSensorData", (0, 0)),
                     ("SetFilter", (0, 3, 255)), ("SetFailMode", (0, 1, 1)), ("SetLoPwrStandby", (0, 0)),
                     ("Calibrate", (0, 0, 3, 7.0)), ("SetIoNetTimeout", (0, 2**31 - 1))]
    assert isinstance(calls[5][1][3], float)


@pytest.mark.parametrize("call, message", [
    (lambda b: b.read(16), "channel 16 does not exist: a type 431 has channels 0 to 15"),
    (lambda b: b.ambient(2), "group 2 does not exist: a type 431 has groups 0 to 1"),
    (lambda b: b.set_sensor_type(3, 44), "sensor type 44 does not exist: sensor types are 0 to 43"),
])
def test_what_is_not_on_the_board_is_named(fake_board, call, message):
    board, _ = fake_board
    with pytest.raises(ValueError) as caught:
        call(board)
    assert str(caught.value) == message


def test_the_last_channel_group_and_sensor_type_pass(fake_board):
    board, dll = fake_board
    board.read(15)
    board.ambient(1)
    board.set_sensor_type(15, 43)
    calls = [(n, a) for n, a, _ in dll.calls if n != "GetFaultFlags"]
    assert calls == [("GetSensorData", (0, 15)), ("GetAmbientTemp", (0, 1)), ("SetSensorType", (0, 15, 43))]


LIBRARY_CASES = [
    (lambda lib: lib.attach("0", 431, "127.0.0.2"), TypeError),
    (lambda lib: lib.attach(16, 431, "127.0.0.2"), ValueError),
    (lambda lib: lib.attach(-1, 431, "127.0.0.2"), ValueError),
    (lambda lib: lib.attach(0, 999, 0x300), ValueError),
    (lambda lib: lib.attach(0, 431.0, "127.0.0.2"), TypeError),
    (lambda lib: lib.attach(0, 213, "127.0.0.2"), TypeError),
    (lambda lib: lib.attach(0, 431, (1, 2)), TypeError),
    (lambda lib: lib.attach(0, 321, (1, 70000)), ValueError),
    (lambda lib: lib.attach(0, 321, (1, 2, 3)), ValueError),
    (lambda lib: lib.attach(0, 213, -1), ValueError),
    (lambda lib: lib.attach(0, 213, 2**32), ValueError),
    (lambda lib: lib.attach(0, 213, [0x300]), TypeError),
    (lambda lib: lib.convert(2, 40000), ValueError),
    (lambda lib: lib.convert(44, 1000), ValueError),
    (lambda lib: lib.convert(-1, 1000), ValueError),
    (lambda lib: lib.convert("2", 100), TypeError),
    (lambda lib: lib.inet_ntoa(2**32), ValueError),
    (lambda lib: lib.inet_ntoa("1.2.3.4"), TypeError),
    (lambda lib: lib.inet_aton(0x7F000001), TypeError),
    (lambda lib: lib.inet_aton("1.2.3.4\0junk"), ValueError),
    (lambda lib: lib.probe(None), TypeError),
    (lambda lib: lib.faults(16), ValueError),
]


@pytest.mark.parametrize("call, error", LIBRARY_CASES)
def test_bad_library_arguments_never_reach_the_library(fake_board, call, error):
    board, dll = fake_board
    lib = pelmora.Library("/fake/libpelmora.so.1")
    board.close()
    dll.calls.clear()
    with pytest.raises(error):
        call(lib)
    assert [n for n, _, _ in dll.calls if n != "InetAtoN"] == []


def test_a_closed_board_refuses_every_use(fake_board):
    board, dll = fake_board
    with board:
        pass
    assert board.closed
    dll.calls.clear()
    for use in (lambda: board.read(0), lambda: board.faults, lambda: board.status, lambda: board.gage.tare(0),
                lambda: board.reset(), lambda: board.__enter__()):
        with pytest.raises(ValueError, match="closed"):
            use()
    assert dll.calls == []
    board.close()  # closing again does nothing
    assert dll.calls == []
