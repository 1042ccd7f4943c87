"""The simulated library with bench files: every board kind read back
against its bench, a unit served by the library itself, a silent address,
and benches that need a process of their own (the bench is fixed when the
library loads).  Skipped, with the places looked in, where the build has no
simulated library."""

import json
import os
import subprocess
import sys
import textwrap
import time
from pathlib import Path

import pytest

import pelmora
from pelmora import BoardKind, FaultFlags, StatusFlags

BENCHES = Path(__file__).parent / "benches"
EVERY_KIND = BENCHES / "every_kind.toml"


def counts(channels, default, **special):
    values = [default] * channels
    for name, value in special.items():
        values[int(name[2:])] = value
    return values


# What benches/every_kind.toml holds, board by board.
BENCH = [
    dict(type=213, address=0x300, firmware=0x0213, ambient=[21.5, 22.5],
         raw=counts(16, 100, ch0=1234, ch1=-2000, ch15=32767)),
    dict(type=211, address=0x320, firmware=0x0211, ambient=[20.0, 20.5], raw=counts(32, -50, ch31=31)),
    dict(type=321, address=(1, 4), firmware=0x0321, ambient=[23.0, 23.5], raw=counts(16, 3210, ch3=-3)),
    dict(type=541, address=0x340, firmware=0x0541, ambient=[19.5, 18.5], raw=counts(16, 541, ch7=7000)),
    dict(type=431, address="127.0.0.2", firmware=0x0431, ambient=[24.0, 24.5], raw=counts(16, 431, ch9=-9999)),
]
IDS = [str(b["type"]) for b in BENCH]


def load_or_skip(**kwargs):
    try:
        return pelmora.Library(simulated=True, **kwargs)
    except pelmora.LibraryNotFound as error:
        pytest.skip(f"no simulated library (libpelmora-sim.so.1 / PelmoraSim.dll) here; set PELMORA_SIM_LIBRARY "
                    f"to run these tests.\n{error}")


@pytest.fixture(scope="session")
def sim():
    return load_or_skip(bench=EVERY_KIND)


@pytest.fixture
def bench_board(sim, request, closing):
    entry = request.param
    board = sim.attach(BENCH.index(entry), entry["type"], entry["address"])
    closing(board)
    return board, entry


@pytest.mark.parametrize("bench_board", BENCH, ids=IDS, indirect=True)
def test_every_kind_reads_its_bench(sim, bench_board):
    board, entry = bench_board
    assert board.raw_all() == entry["raw"]
    assert [board.raw(ch) for ch in range(board.channels)] == entry["raw"]
    expected = [sim.convert(2, raw) for raw in entry["raw"]]
    assert board.read_all() == expected
    assert [board.read(ch) for ch in range(board.channels)] == expected
    # A 211's ambient-temperature bytes of groups 2 and 3 are its standby
    # commands: only its first two groups are read.
    groups = 2 if entry["type"] == 211 else board.groups
    assert [board.ambient(g) for g in range(groups)] == entry["ambient"][:groups]
    for g in range(groups, board.groups):
        with pytest.raises(ValueError, match=f"group {g} of a type 211 cannot be read"):
            board.ambient(g)
    assert board.firmware_version == entry["firmware"]
    assert board.product_id == entry["type"]
    assert board.status & 0xFF == StatusFlags.READY
    assert board.faults == 0


@pytest.mark.parametrize("bench_board", BENCH, ids=IDS, indirect=True)
def test_every_method_on_every_kind(sim, bench_board):
    board, entry = bench_board
    kind = board.type.kind
    board.set_sensor_type(0, 31)  # one count per unit, on every kind
    assert board.read(0) == float(entry["raw"][0])
    board.set_filter(1, 3)
    board.set_fail_mode(1, True)
    board.hi_speed()
    board.reject_50hz()
    board.low_power(True)
    assert board.status & 0xFF00 == StatusFlags.HI_SPEED | StatusFlags.REJECT_50HZ | StatusFlags.LOW_POWER
    board.low_power(False)
    assert board.diagnostic(0, 0x04, 0, 2) == entry["type"].to_bytes(2, "big")
    board.set_sensor_type(2, 26)  # a gage channel where the kind has one
    board.gage.span(2, 100)
    board.gage.tare(2)
    board.gage.zero(2)
    board.set_coefficients(3, 1.0, 2.0, 3.0)
    if kind is not BoardKind.ALTERNATE and entry["type"] != 211:
        board.gage.set_cal(4, 2.5, 77)
        assert board.gage.get_cal(4) == (2.5, 77)
        assert board.calibrate(5, 3, 1.0) == 2000.0  # type 2: 1.0 is 2000 counts, echoed
    if kind is BoardKind.NETWORK:
        assert board.unit_version != 0
        assert board.check_reset() is False
        board.set_timeout(5000)
        assert board.read_register(0x2B1) == 0x80
        assert board.address == sim.inet_aton(entry["address"])
    elif kind is BoardKind.PCI:
        assert board.read_register(0x10) == 0  # PCI cards answer 0
        assert board.address == 1 << 16 | 4
    else:
        assert board.unit_version == 0 and board.check_reset() is False  # neutral answers
    board.reset()
    assert board.status & 0xFF00 == 0
    assert board.faults == 0
    if kind is BoardKind.PORT or kind is BoardKind.ALTERNATE:
        assert board.read_register(entry["address"] + 1) & 0xF0 == 0x80  # the status port: ready


def test_a_pci_card_found_by_scanning(sim, closing):
    board = sim.attach(10, 321, 0)
    closing(board)
    assert board.address == 1 << 16 | 4
    assert board.raw(3) == -3
    assert (board.attached_address, board.found_address) == (0, 1 << 16 | 4)
    assert "type 321 (PCI card), bus 1, slot 4 (found by scanning)," in repr(board)


def test_a_pci_card_asked_for_by_bus_and_slot_shows_them(sim, closing):
    board = sim.attach(10, 321, (1, 4))
    closing(board)
    assert "type 321 (PCI card), bus 1, slot 4, on_fault" in repr(board)


# --- which library was loaded: the file says, not the arguments -------------


def test_the_simulated_library_by_its_path_is_simulated(sim, lib):
    by_path = pelmora.Library(sim.path)
    assert by_path.simulated and by_path.dll is sim.dll
    assert pelmora.Library(sim.path, bench=EVERY_KIND).bench == str(EVERY_KIND)
    assert not pelmora.Library(lib.path).simulated


def test_simulated_true_with_the_products_path_raises(sim, lib):
    with pytest.raises(ValueError, match="libpelmora.so.1.*not the simulated one"):
        pelmora.Library(lib.path, simulated=True)
    with pytest.raises(ValueError, match="bench="):
        pelmora.Library(lib.path, bench=EVERY_KIND)


RENAMED = """
    import json, pelmora, sys
    sim = pelmora.Library(sys.argv[1], bench=sys.argv[2])
    try:
        sim.attach(0, 213, 0x300)
        refused = None
    except pelmora.AttachError as error:
        refused = int(error.faults)
    try:
        pelmora.Library(sys.argv[3], simulated=True)
        product = "loaded"
    except ValueError as error:
        product = str(error)
    print(json.dumps([sim.simulated, sim.bench, refused, pelmora.Library(sys.argv[3]).simulated, product]))
"""


def test_renamed_copies_are_told_apart_and_take_a_bench(sim, lib, tmp_path):
    # In a process of its own: a second copy of the simulated library here
    # would serve the bench's units a second time.
    sim_copy, product_copy = tmp_path / "libcustom.so", tmp_path / "libother.so"
    sim_copy.write_bytes(Path(sim.path).read_bytes())
    product_copy.write_bytes(Path(lib.path).read_bytes())
    no_driver = BENCHES / "no_driver.toml"
    done = subprocess.run([sys.executable, "-c", textwrap.dedent(RENAMED), str(sim_copy), str(no_driver),
                           str(product_copy)], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    simulated, bench, refused, product_simulated, product = json.loads(done.stdout.splitlines()[-1])
    assert (simulated, bench, refused, product_simulated) == (True, str(no_driver), 0x08, False)
    assert "is the Pelmora library (libpelmora.so.1)" in product


def test_an_address_off_the_bench_is_a_silent_unit(sim, closing):
    board = sim.attach(11, 430, "127.0.0.3", reset=False)
    closing(board)
    start = time.monotonic()
    with pytest.raises(pelmora.BoardFault) as caught:
        board.read(0)
    assert caught.value.new & FaultFlags.NET
    assert 0.55 <= time.monotonic() - start < 2.0


def test_the_bench_cannot_change_in_this_process(sim):
    with pytest.raises(ValueError, match="subprocess"):
        pelmora.Library(simulated=True, bench=BENCHES / "no_driver.toml")
    assert pelmora.Library(simulated=True).bench == str(EVERY_KIND)


# --- benches in processes of their own ----------------------------------------


def run_script(script, bench=None):
    """Runs `script` in a new Python with PELMORA_BENCH set to `bench` (unset for None)."""
    env = dict(os.environ)
    env.pop("PELMORA_BENCH", None)
    if bench is not None:
        env["PELMORA_BENCH"] = str(bench)
    done = subprocess.run([sys.executable, "-c", textwrap.dedent(script)], env=env, capture_output=True,
                          text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout.splitlines()[-1]), done.stderr


READ_213 = """
    import json, pelmora
    lib = pelmora.Library(simulated=True)
    with lib.attach(0, 213, 0x300) as board:
        print(json.dumps([lib.bench, board.raw(0), board.read(0), board.firmware_version]))
"""


def test_the_built_in_bench_is_the_demos(sim):
    (bench, raw, value, firmware), _ = run_script(READ_213)
    assert (bench, raw, firmware) == (None, 1234, 0x0123)
    assert value == pytest.approx(0.617)


def test_pelmora_bench_names_the_file(sim):
    (bench, raw, _, firmware), _ = run_script(READ_213, bench=EVERY_KIND)
    assert (bench, raw, firmware) == (str(EVERY_KIND), 1234, 0x0213)


ATTACH_ALL = """
    import json, pelmora
    lib = pelmora.Library(simulated=True)
    results = []
    for slot, (board_type, address) in enumerate([(213, 0x300), (430, "127.0.0.2")]):
        try:
            with lib.attach(slot, board_type, address) as board:
                results.append(["attached", board.raw(0)])
        except pelmora.AttachError as error:
            results.append(["refused", int(error.faults)])
    print(json.dumps(results))
"""


def test_a_bad_bench_refuses_every_attach_with_open(sim):
    results, stderr = run_script(ATTACH_ALL, bench=BENCHES / "bad_key.toml")
    assert results == [["refused", 0x08], ["refused", 0x08]]
    assert "bad_key.toml" in stderr and "7" in stderr  # the file and the line of the unknown key


def test_without_the_driver_local_boards_fail_and_units_still_work(sim):
    results, _ = run_script(ATTACH_ALL, bench=BENCHES / "no_driver.toml")
    assert results[0] == ["refused", 0x08]
    assert results[1][0] == "attached"


# --- listing the PCI cards ---------------------------------------------------


def test_scan_lists_the_benchs_pci_card(sim):
    boards_before = sim.boards
    assert sim.scan() == [pelmora.PciCard(1, 4, 321)]
    assert sim.scan()[0].address == 1 << 16 | 4
    assert sim.boards == boards_before


SCAN = """
    import json, pelmora
    lib = pelmora.Library(simulated=True)
    first = lib.scan()
    board = lib.attach(3, 321, 0)        # holds the first 321 of the scan: 2:9
    second = lib.scan()
    only = lib.scan([321, 323])
    words = [int(lib.faults(slot)) for slot in range(16)]
    print(json.dumps([first, second, only, repr(board), board.raw(0), words]))
"""


def test_scan_finds_every_card_of_every_type_and_puts_the_placeholders_back(sim):
    (first, second, only, held, raw, words), _ = run_script(SCAN, bench=BENCHES / "pci_cards.toml")
    cards = [[0, 7, 320], [1, 4, 321], [2, 9, 321], [3, 1, 323]]
    assert first == second == cards
    assert only == [[1, 4, 321], [2, 9, 321], [3, 1, 323]]
    assert "bus 2, slot 9 (found by scanning)" in held and raw == 0
    assert words == [0x58] * 3 + [0] + [0x58] * 12
