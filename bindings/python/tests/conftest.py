"""Fixtures: the product library (PELMORA_LIBRARY or the system's), units in
processes of their own, boards closed after each test, and the package's
registry of loaded files kept clean around the stand-in loader's tests."""

import pytest

import pelmora
import pelmora.library as library_module
import support


@pytest.fixture(scope="session")
def lib():
    """The product library, found as a user's script would find it."""
    try:
        return pelmora.Library()
    except pelmora.LibraryNotFound as error:
        pytest.fail(f"the tests need the product library (set PELMORA_LIBRARY):\n{error}", pytrace=False)


def _need(program, what):
    if program is None:
        pytest.fail(f"the tests need {what}", pytrace=False)


@pytest.fixture
def pattern_unit():
    """A 431 unit served by `pelmora unit` on a loopback address of its own."""
    _need(support.tool_program(), "the pelmora tool (set PELMORA_TOOL)")
    unit = support.start_pattern_unit()
    yield unit
    unit.stop()


@pytest.fixture
def plain_unit():
    """A 431 unit served by the unit program, which prints every request."""
    _need(support.unit_program(), "the simulated unit program (set PELMORA_UNIT_PROGRAM)")
    unit = support.start_plain_unit()
    yield unit
    unit.stop()


@pytest.fixture
def closing():
    """Collects boards and closes them after the test, whatever happened."""
    boards = []
    yield boards.append
    for board in boards:
        board.close()


@pytest.fixture
def unit_board(lib, pattern_unit, closing):
    """A board on slot 0 attached to `pattern_unit` and reset, with the unit's requests so far."""
    board = lib.attach(0, 431, pattern_unit.address)
    closing(board)
    return board


@pytest.fixture
def stand_in(monkeypatch):
    """Replaces the operating system of the loader; the registry of loaded files is restored after."""
    saved_files = dict(library_module._files)
    saved_first = library_module._first_library

    def install(**kwargs):
        system = support.StandInSystem(export_names=pelmora._signatures.EXPORT_NAMES, **kwargs)
        monkeypatch.setattr(library_module, "SYSTEM", system)
        return system

    yield install
    library_module._files.clear()
    library_module._files.update(saved_files)
    library_module._first_library = saved_first


@pytest.fixture
def fake(stand_in):
    """A stand-in library on a stand-in Linux, and its state: the Library, and the fake DLL behind it."""
    system = stand_in(windows=False, bits=64, files={"/fake/libpelmora.so.1": b""},
                      loadable={"/fake/libpelmora.so.1"})
    lib = pelmora.Library("/fake/libpelmora.so.1")
    return lib, system.dlls["/fake/libpelmora.so.1"]
