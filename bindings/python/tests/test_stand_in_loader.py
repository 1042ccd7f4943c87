"""The loading rules on a stand-in operating system: the order of the places
on Windows and Linux, stdcall (WinDLL) on 32-bit Windows only, the bitness
check of DLL headers, the simulated library and its bench."""

import ntpath
import os
import posixpath

import pytest

import pelmora
from pelmora import _loader, _signatures
from support import elf_header, elf_with_soname, pe_header, pe_with_export_name

NATIVE = _loader.NATIVE_DIR


def native(name, windows=False):
    """The package's _native folder path of `name` as the stand-in system joins it."""
    return (ntpath if windows else posixpath).join(NATIVE, name)


class TestWindows:
    def test_32_bit_tries_every_place_in_order_with_stdcall(self, stand_in):
        system = stand_in(windows=True, bits=32, environ={"PELMORA_LIBRARY": r"C:\lab\Pelmora.dll"})
        with pytest.raises(pelmora.LibraryNotFound) as caught:
            pelmora.Library()
        # The environment's file and the package's folder do not exist; the
        # system's DLL search is asked for the name.
        assert system.loads == [("Pelmora.dll", True)]
        places = [place for place, _ in caught.value.places]
        assert places == [r"PELMORA_LIBRARY: C:\lab\Pelmora.dll",
                          f"the package's _native folder: {native('Pelmora.dll', windows=True)}",
                          "the system's DLL search for Pelmora.dll"]
        assert r"C:\lab\Pelmora.dll" in str(caught.value)

    @pytest.mark.parametrize("bits, stdcall", [(32, True), (64, False)])
    def test_stdcall_only_on_32_bit_windows(self, stand_in, bits, stdcall):
        path = r"C:\lab\Pelmora.dll"
        system = stand_in(windows=True, bits=bits, files={path: pe_header(bits)}, loadable={path})
        lib = pelmora.Library(path)
        assert system.loads == [(path, stdcall)]
        assert lib.stdcall is stdcall
        assert lib.diagnostics()["calling_convention"] == ("stdcall" if stdcall else "cdecl")

    def test_a_dll_of_the_other_bitness_is_named_and_not_loaded(self, stand_in):
        wrong, right = r"C:\lab\x64\Pelmora.dll", native("Pelmora.dll", windows=True)
        system = stand_in(windows=True, bits=32, environ={"PELMORA_LIBRARY": wrong},
                          files={wrong: pe_header(64), right: pe_header(32)}, loadable={wrong, right})
        lib = pelmora.Library()
        assert system.loads == [(right, True)]
        (place, reason), = lib.places_tried
        assert place == f"PELMORA_LIBRARY: {wrong}"
        assert reason.startswith("wrong bitness: a 64-bit DLL, but this Python is 32-bit")

    def test_the_search_finding_a_dll_of_the_other_bitness_says_so(self, stand_in):
        error = OSError("[WinError 193] %1 is not a valid Win32 application")
        error.winerror = 193
        stand_in(windows=True, bits=64, errors={"Pelmora.dll": error},
                 found={"Pelmora.dll": r"C:\Windows\SysWOW64\Pelmora.dll"})
        with pytest.raises(pelmora.LibraryNotFound) as caught:
            pelmora.Library()
        place, reason = caught.value.places[-1]
        assert place == "the system's DLL search for Pelmora.dll"
        assert reason.startswith(r"wrong bitness (C:\Windows\SysWOW64\Pelmora.dll): not a library for this 64-bit Python")

    def test_the_simulated_dll_is_looked_for_under_its_own_names(self, stand_in):
        system = stand_in(windows=True, bits=32, environ={"PELMORA_SIM_LIBRARY": r"C:\sim"},
                          files={r"C:\sim\PelmoraSim.dll": pe_header(32)}, loadable={r"C:\sim\PelmoraSim.dll"})
        lib = pelmora.Library(simulated=True)
        assert system.loads == [(r"C:\sim\PelmoraSim.dll", True)] and lib.simulated


class TestLinux:
    def test_the_order_of_the_places(self, stand_in):
        system = stand_in(windows=False, bits=64)
        with pytest.raises(pelmora.LibraryNotFound) as caught:
            pelmora.Library()
        assert [place for place, _ in caught.value.places] == [
            "environment variable PELMORA_LIBRARY",
            f"the package's _native folder: {native('libpelmora.so.1')}",
            f"the package's _native folder: {native('libpelmora.so')}",
            "the system's library search for libpelmora.so.1",
            "the system's library search for libpelmora.so",
        ]
        assert caught.value.places[0][1] == "not set"
        assert system.loads == [("libpelmora.so.1", False), ("libpelmora.so", False)]

    def test_the_first_place_that_loads_wins(self, stand_in):
        system = stand_in(windows=False, bits=64, files={native("libpelmora.so"): elf_header(64)},
                          loadable={native("libpelmora.so"), "libpelmora.so.1"})
        lib = pelmora.Library()
        assert lib.path == native("libpelmora.so")
        assert system.loads == [(native("libpelmora.so"), False)]

    def test_an_environment_file_that_fails_falls_through_to_the_next_place(self, stand_in):
        system = stand_in(windows=False, bits=64, environ={"PELMORA_LIBRARY": "/opt/missing.so"},
                          loadable={"libpelmora.so.1"})
        lib = pelmora.Library()
        assert lib.path == "libpelmora.so.1"
        assert lib.places_tried[0] == ("PELMORA_LIBRARY: /opt/missing.so", "no such file")
        assert system.loads == [("libpelmora.so.1", False)]

    def test_the_simulated_names(self, stand_in):
        system = stand_in(windows=False, bits=64)
        with pytest.raises(pelmora.LibraryNotFound) as caught:
            pelmora.Library(simulated=True)
        assert "the simulated Pelmora library could not be loaded" in str(caught.value)
        assert caught.value.places[0] == ("environment variable PELMORA_SIM_LIBRARY", "not set")
        assert system.loads == [("libpelmora-sim.so.1", False), ("libpelmora-sim.so", False)]


def test_all_34_signatures_are_set_once_from_the_table(stand_in):
    system = stand_in(windows=True, bits=32, loadable={"Pelmora.dll"})
    first = pelmora.Library()
    dll = system.dlls["Pelmora.dll"]
    for name in _signatures.EXPORT_NAMES:
        function = getattr(dll, name)
        restype, arguments = _signatures.SIGNATURES[name]
        assert function.restype == restype and function.argtypes == [c for _, c, _ in arguments], name
        function.argtypes = "untouched"
    second = pelmora.Library()
    assert second.dll is first.dll
    assert all(getattr(dll, name).argtypes == "untouched" for name in _signatures.EXPORT_NAMES)
    assert len(_signatures.EXPORT_NAMES) == 34


class TestBench:
    @pytest.fixture
    def benches(self, tmp_path):
        paths = []
        for name in ("a.toml", "b.toml"):
            (tmp_path / name).write_text("[driver]\ninstalled = true\n")
            paths.append(str(tmp_path / name))
        return paths

    @pytest.fixture
    def sim_system(self, stand_in):
        return stand_in(windows=False, bits=64, loadable={"libpelmora-sim.so.1"})

    def test_the_bench_is_in_the_environment_while_the_library_loads(self, sim_system, benches, monkeypatch):
        monkeypatch.setenv("PELMORA_BENCH", "/somewhere/else.toml")
        lib = pelmora.Library(simulated=True, bench=benches[0])
        assert sim_system.environ_at_load == [benches[0]]
        assert os.environ["PELMORA_BENCH"] == "/somewhere/else.toml"  # put back
        assert lib.bench == benches[0]

    def test_without_bench_the_environment_or_the_built_in_bench(self, sim_system, monkeypatch):
        monkeypatch.delenv("PELMORA_BENCH", raising=False)
        lib = pelmora.Library(simulated=True)
        assert sim_system.environ_at_load == [None] and lib.bench is None

    def test_another_bench_once_loaded_is_refused(self, sim_system, benches):
        lib = pelmora.Library(simulated=True, bench=benches[0])
        assert pelmora.Library(simulated=True, bench=benches[0]).dll is lib.dll
        assert pelmora.Library(simulated=True).bench == benches[0]
        with pytest.raises(ValueError, match="subprocess"):
            pelmora.Library(simulated=True, bench=benches[1])

    def test_a_bench_alone_looks_for_the_simulated_library(self, sim_system, benches):
        lib = pelmora.Library(bench=benches[0])
        assert sim_system.loads == [("libpelmora-sim.so.1", False)]
        assert lib.simulated and lib.bench == benches[0]

    def test_a_bench_file_must_exist(self, sim_system, tmp_path):
        with pytest.raises(FileNotFoundError):
            pelmora.Library(simulated=True, bench=tmp_path / "missing.toml")
        assert sim_system.loads == []


class TestWhichLibraryLoaded:
    """The loaded file's own name (SONAME, a DLL's export name) tells which library it is."""

    @pytest.mark.parametrize("windows, contents, simulated", [
        (False, elf_with_soname("libpelmora-sim.so.1"), True),
        (False, elf_with_soname("libpelmora.so.1"), False),
        (True, pe_with_export_name(64, "PelmoraSim.dll"), True),
        (True, pe_with_export_name(64, "Pelmora.dll"), False),
    ])
    def test_a_renamed_file_is_what_it_says(self, stand_in, windows, contents, simulated):
        path = r"C:\lab\custom.dll" if windows else "/opt/lab/libcustom.so"
        stand_in(windows=windows, bits=64, files={path: contents}, loadable={path})
        lib = pelmora.Library(path)
        assert lib.simulated is simulated
        assert lib.diagnostics()["simulated"] is simulated

    def test_simulated_true_with_the_product_raises(self, stand_in):
        path = "/opt/lab/libpelmora-sim.so.1"  # named like the simulated one, linked as the product
        stand_in(windows=False, bits=64, files={path: elf_with_soname("libpelmora.so.1")}, loadable={path})
        with pytest.raises(ValueError, match="libpelmora.so.1.*not the simulated one that simulated=True"):
            pelmora.Library(path, simulated=True)

    def test_a_bench_with_the_product_raises(self, stand_in, tmp_path):
        bench = tmp_path / "a.toml"
        bench.write_text("[driver]\ninstalled = true\n")
        path = "/opt/lab/libpelmora.so.1"
        stand_in(windows=False, bits=64, files={path: elf_with_soname("libpelmora.so.1")}, loadable={path})
        with pytest.raises(ValueError, match="bench="):
            pelmora.Library(path, bench=bench)

    def test_a_bench_with_an_explicit_path_to_the_simulated_library(self, stand_in, tmp_path, monkeypatch):
        monkeypatch.delenv("PELMORA_BENCH", raising=False)
        bench = tmp_path / "a.toml"
        bench.write_text("[driver]\ninstalled = true\n")
        path = "/opt/lab/libpelmora-sim.so.1"
        system = stand_in(windows=False, bits=64, files={path: elf_with_soname("libpelmora-sim.so.1")},
                          loadable={path})
        lib = pelmora.Library(path, bench=bench)
        assert system.environ_at_load == [str(bench)]
        assert lib.simulated and lib.bench == str(bench)

    def test_a_file_without_a_name_of_its_own_goes_by_its_file_name(self, stand_in):
        path = "/opt/lab/libpelmora-sim.so"
        stand_in(windows=False, bits=64, files={path: elf_header(64)}, loadable={path})
        assert pelmora.Library(path).simulated


class TestNotFound:
    @pytest.mark.parametrize("simulated, package", [(True, "libpelmora-sim1"), (False, "libpelmora1")])
    def test_linux_names_the_debian_package(self, stand_in, simulated, package):
        stand_in(windows=False, bits=64)
        with pytest.raises(pelmora.LibraryNotFound) as caught:
            pelmora.Library(simulated=simulated)
        assert caught.value.package == package
        assert str(caught.value).splitlines()[-1].startswith(f"On Debian, the package {package} installs it")

    def test_windows_names_no_package(self, stand_in):
        stand_in(windows=True, bits=64)
        with pytest.raises(pelmora.LibraryNotFound) as caught:
            pelmora.Library(simulated=True)
        assert caught.value.package is None and "Debian" not in str(caught.value)
