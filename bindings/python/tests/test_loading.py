"""Loading the real library file: the places, LibraryNotFound, bitness,
shared slots, the one table of 34 signatures against the header."""

import ctypes
import os
import re

import pytest

import pelmora
from pelmora import _signatures
from support import REPO, elf_header


def test_the_package_under_test_is_the_installed_one():
    venv = os.environ.get("PELMORA_EXPECT_VENV")
    if not venv:
        pytest.skip("run by scripts/test-python.sh, which installs the package into a virtual environment")
    assert os.path.realpath(pelmora.__file__).startswith(os.path.realpath(venv) + os.sep)


def test_library_is_found_through_the_environment(lib):
    wanted = os.environ.get("PELMORA_LIBRARY")
    if not wanted:
        pytest.skip("PELMORA_LIBRARY is not set: the library came from another place")
    assert os.path.realpath(lib.path) == os.path.realpath(wanted)
    assert lib.places_tried == ()
    assert not lib.simulated and lib.bench is None and not lib.stdcall and lib.bits == 64


def test_an_explicit_path_is_the_only_place_tried(tmp_path):
    missing = tmp_path / "libpelmora.so.1"
    with pytest.raises(pelmora.LibraryNotFound) as caught:
        pelmora.Library(missing)
    assert caught.value.places == [(f"the path given: {missing}", "no such file")]
    assert str(missing) in str(caught.value)


def test_every_failing_place_is_listed_with_its_reason(tmp_path):
    (tmp_path / "libpelmora.so.1").write_bytes(elf_header(32))
    (tmp_path / "libpelmora.so").write_text("not a library")
    with pytest.raises(pelmora.LibraryNotFound) as caught:
        pelmora.Library(tmp_path)  # a folder: its library names are tried
    (first, why_first), (second, why_second) = caught.value.places
    assert first.endswith("libpelmora.so.1") and "wrong bitness: a 32-bit library" in why_first
    assert "this Python is 64-bit" in why_first
    assert second.endswith("libpelmora.so") and why_second != "no such file"


def test_a_symlink_and_a_folder_share_the_slots_of_one_file(lib, tmp_path, closing, pattern_unit):
    link = tmp_path / "libpelmora.so.1"
    link.symlink_to(lib.path)
    through_link = pelmora.Library(link)
    through_folder = pelmora.Library(os.path.dirname(lib.path))
    real = os.path.realpath(lib.path)
    assert os.path.realpath(through_link.path) == os.path.realpath(through_folder.path) == real
    assert through_link.dll is through_folder.dll is lib.dll
    board = lib.attach(1, 431, pattern_unit.address)
    closing(board)
    assert through_link.boards == [board]
    with pytest.raises(ValueError, match="held by"):
        through_folder.attach(1, 431, pattern_unit.address)
    board.close()
    closing(through_link.attach(1, 431, pattern_unit.address))


def header_prototypes():
    header = (REPO / "include" / "pelmora.h").read_text()
    found = {}
    pattern = re.compile(r"PELMORA_EXPORT\s+(\w+)\s+PELMORA_CALL\s+(\w+)\((.*?)\)(?:\s*PELMORA_NOEXCEPT)?;")
    for result, name, arguments in pattern.findall(header):
        # Each argument without its name: "int16_t *values" is "int16_t *".
        found[name] = (result, [re.sub(r"\w+\s*$", "", a).strip() for a in arguments.split(",")])
    return found


C_TYPES = {
    "double": ctypes.c_double, "int32_t": ctypes.c_int32, "uint32_t": ctypes.c_uint32,
    "int16_t": ctypes.c_int16, "uint8_t": ctypes.c_uint8, "void": None,
    "int16_t *": ctypes.POINTER(ctypes.c_int16), "double *": ctypes.POINTER(ctypes.c_double),
    "uint8_t *": ctypes.POINTER(ctypes.c_uint8), "const char *": ctypes.c_char_p, "char *": ctypes.c_char_p,
}


def c_type(declaration):
    return C_TYPES[" ".join(declaration.replace("*", " *").split())]


def test_the_table_is_the_header():
    prototypes = header_prototypes()
    assert len(prototypes) == 34
    assert set(prototypes) == set(_signatures.SIGNATURES)
    for name, (result, arguments) in prototypes.items():
        restype, table_arguments = _signatures.SIGNATURES[name]
        assert restype == c_type(result), name
        assert [ctype for _, ctype, _ in table_arguments] == [c_type(a) for a in arguments], name


def test_the_loaded_functions_carry_the_table(lib):
    for name, (restype, arguments) in _signatures.SIGNATURES.items():
        function = getattr(lib.dll, name)
        assert function.restype == restype, name
        assert list(function.argtypes) == [ctype for _, ctype, _ in arguments], name


def test_a_dropped_board_frees_its_slot(lib, pattern_unit, closing):
    board = lib.attach(12, 431, pattern_unit.address)
    board.gage.get_cal(0)
    del board  # never closed: the next attach replaces it
    closing(lib.attach(12, 431, pattern_unit.address))
