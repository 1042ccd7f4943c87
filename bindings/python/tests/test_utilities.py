"""The calls without a board: conversion, address texts, the echo probe, and
diagnostics()."""

import os

import sys

import pytest

import pelmora
from pelmora import FaultFlags, ProbeResult, StatusFlags


@pytest.mark.parametrize("sensor_type, raw, value", [
    (2, 1234, 0.617),         # 0.0005 per count
    (0, -2000, -2.0),         # 0.001
    (26, 1234, 1234.0),       # 1
    (8, 250, 25.0),           # 0.1
    (5, 30000, 600.0),        # 0.02
    (29, -1000, -31000.0),    # 31
    (42, 8000, -0.000236),    # curve A
    (43, 9000, 32.135688),    # curve B
    (42, 0, -50.0),           # below curve A: its bottom
    (43, 32767, 119.675742658989),
])
def test_convert(lib, sensor_type, raw, value):
    assert lib.convert(sensor_type, raw) == pytest.approx(value, abs=5e-7)
    assert pelmora.convert(sensor_type, raw, library=lib) == lib.convert(sensor_type, raw)


@pytest.mark.parametrize("text, number", [
    ("192.168.1.10", 0xC0A8010A), ("0.0.0.0", 0), ("127.0.0.1", 0x7F000001),
    ("255.255.255.255", 0xFFFFFFFF), ("10.1", 0x0A000001),
])
def test_address_texts(lib, text, number):
    assert lib.inet_aton(text) == number
    assert pelmora.inet_aton(text, library=lib) == number
    if text.count(".") == 3:
        assert lib.inet_ntoa(number) == text


@pytest.mark.parametrize("text", ["", "nonsense", "1.2.3.4.5", "256.1.1.1", "192.168.1.1O"])
def test_text_that_does_not_parse_is_a_value_error(lib, text):
    with pytest.raises(ValueError, match="not an IPv4 address"):
        lib.inet_aton(text)


def test_the_module_functions_use_the_first_library(lib):
    # The session's first Library is `lib` (the stand-in tests put theirs back).
    assert pelmora.inet_ntoa(0xC0A8010A) == "192.168.1.10"
    assert pelmora.convert(2, 2000) == 1.0


def test_probe_of_this_host(lib):
    result = lib.probe("127.0.0.1")
    assert isinstance(result, ProbeResult)
    if os.geteuid() == 0:
        assert result is ProbeResult.ANSWERED and "answered" in result.meaning
    else:
        assert result is ProbeResult.NO_RAW_SOCKET and "CAP_NET_RAW" in result.meaning
    assert pelmora.probe(0x7F000001, library=lib) is result


def test_every_probe_code_has_its_meaning():
    assert [int(code) for code in ProbeResult] == [0, 2, 3, 4, 5, 6]
    assert all(code.meaning for code in ProbeResult)


def test_flags_name_and_explain_their_bits():
    assert FaultFlags(0x58) == FaultFlags.OPEN | FaultFlags.ATTACH | FaultFlags.NO_BOARD
    assert FaultFlags(0x86).meaning.startswith("COMMAND:") and "NET:" in FaultFlags(0x86).meaning
    assert "reset the board" in FaultFlags.NET.advice
    assert pelmora.describe_faults(0x81).keys() == {FaultFlags.REPLY, FaultFlags.NET}
    assert StatusFlags(0x0A80) == StatusFlags.READY | StatusFlags.HI_SPEED | StatusFlags.REJECT_50HZ
    assert "takes a command byte" in StatusFlags.READY.meaning


def test_diagnostics_tell_where_from_what_bitness_and_what_is_attached(lib, unit_board, pattern_unit):
    report = pelmora.diagnostics()
    assert report["python_bits"] == 64
    (mine,) = [entry for entry in report["libraries"] if entry["path"] == lib.path]
    assert mine["bits"] == 64 and mine["file_bits"] == 64 and mine["calling_convention"] == "cdecl"
    assert mine["simulated"] is False
    assert mine["boards"] == [{"slot": 0, "type": 431, "kind": "network unit",
                               "address": lib.inet_aton(pattern_unit.address), "faults": 0, "on_fault": "raise"}]
    unit_board.close()
    assert lib.diagnostics()["boards"] == []


def test_scan_without_the_driver_finds_nothing_and_leaves_an_empty_slot(lib):
    free = min(set(range(16)) - {board.slot for board in lib.boards})
    with pytest.raises(pelmora.AttachError):
        lib.attach(free, 213, 0x300)   # no board here: the slot's placeholder carries the refusal
    # Linux, where no port range is declared: ATTACH; Windows without the driver: OPEN.
    refused = pelmora.FaultFlags.ATTACH if sys.platform.startswith("linux") else pelmora.FaultFlags.OPEN
    assert lib.faults(free) == refused
    assert lib.scan() == []
    assert lib.faults(free) == 0x58    # where the scan attached, the empty placeholder


def test_scan_attaches_in_free_slots_until_an_attach_fails(fake):
    lib, dll = fake
    held = lib.attach(0, 213, 0x300, reset=False)
    cards = iter([2 << 16 | 9, 1 << 16 | 4])
    dll.behaviour["SetBoardAttr"] = lambda slot, type, address: 1 if type != 321 or slot < 3 else 0
    dll.behaviour["GetBoardAdrs"] = lambda slot: next(cards)
    dll.calls.clear()
    assert lib.scan([321]) == [pelmora.PciCard(1, 4, 321), pelmora.PciCard(2, 9, 321)]
    attaches = [a for n, a, _ in dll.calls if n == "SetBoardAttr"]
    assert attaches == [(1, 321, 0), (2, 321, 0), (3, 321, 0), (1, 0, 0), (2, 0, 0), (3, 0, 0)]
    assert lib.boards == [held]
    with pytest.raises(ValueError, match="not a PCI card"):
        lib.scan([213])
