"""Finding and loading the library file.

Everything this module asks of the operating system goes through one
`HostSystem` object (the environment, files, the dynamic loader), so that
the Windows rules, the stdcall convention of 32-bit Windows and the check
of a DLL's bitness can be exercised on any machine with a stand-in.
"""

import ctypes
import ctypes.util
import os
import struct
from typing import NamedTuple

from .errors import LibraryNotFound

__all__ = ["Flavour", "PRODUCT", "SIMULATED", "HostSystem", "Located", "locate", "file_bits", "library_name",
           "is_simulated"]


class Flavour(NamedTuple):
    """Where one of the two libraries is looked for, and the Debian package that holds it."""

    what: str
    variable: str
    posix_names: tuple
    windows_names: tuple
    package: str


PRODUCT = Flavour("the Pelmora library", "PELMORA_LIBRARY", ("libpelmora.so.1", "libpelmora.so"), ("Pelmora.dll",),
                  "libpelmora1")
SIMULATED = Flavour("the simulated Pelmora library", "PELMORA_SIM_LIBRARY",
                    ("libpelmora-sim.so.1", "libpelmora-sim.so"), ("PelmoraSim.dll",), "libpelmora-sim1")

NATIVE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "_native")


class HostSystem:
    """The running interpreter's operating system."""

    windows = os.name == "nt"
    bits = struct.calcsize("P") * 8
    path = os.path

    def getenv(self, name):
        return os.environ.get(name) or None

    def is_file(self, path):
        return os.path.isfile(path)

    def is_dir(self, path):
        return os.path.isdir(path)

    def read_head(self, path, size=1024):
        with open(path, "rb") as f:
            return f.read(size)

    def load(self, target, stdcall):
        """Loads `target` (a path, or a bare name for the system's search)."""
        return (ctypes.WinDLL if stdcall else ctypes.CDLL)(target)

    def find_library(self, name):
        """The path the DLL search would take for `name` (Windows; elsewhere the loader's message names it)."""
        if not self.windows:
            return None
        found = ctypes.util.find_library(os.path.splitext(name)[0])
        return found if found and os.path.isabs(found) else None

    def read_file(self, path):
        with open(path, "rb") as f:
            return f.read()

    def loaded_path(self, dll, fallback):
        """The file the loader actually mapped for `dll`."""
        try:
            if self.windows:
                buffer = ctypes.create_unicode_buffer(32768)
                length = ctypes.windll.kernel32.GetModuleFileNameW(ctypes.c_void_p(dll._handle), buffer, 32768)
                return buffer.value if length else fallback
            return _dladdr_path(dll) or fallback
        except (OSError, AttributeError):
            return fallback


class _DlInfo(ctypes.Structure):
    _fields_ = [("dli_fname", ctypes.c_char_p), ("dli_fbase", ctypes.c_void_p),
                ("dli_sname", ctypes.c_char_p), ("dli_saddr", ctypes.c_void_p)]


def _dladdr_path(dll):
    for source in (None, "libdl.so.2"):
        try:
            dladdr = ctypes.CDLL(source).dladdr
            break
        except (OSError, AttributeError):
            continue
    else:
        return None
    dladdr.argtypes = [ctypes.c_void_p, ctypes.POINTER(_DlInfo)]
    dladdr.restype = ctypes.c_int
    info = _DlInfo()
    address = ctypes.cast(dll.GetFaultFlags, ctypes.c_void_p).value
    if not dladdr(address, ctypes.byref(info)) or not info.dli_fname:
        return None
    return os.fsdecode(info.dli_fname)


def file_bits(head):
    """32 or 64 for an ELF or PE (DLL) file header, None for anything else."""
    if head[:4] == b"\x7fELF" and len(head) > 4:
        return {1: 32, 2: 64}.get(head[4])
    if head[:2] == b"MZ" and len(head) >= 0x40:
        (pe,) = struct.unpack_from("<I", head, 0x3C)
        if len(head) >= pe + 26 and head[pe:pe + 4] == b"PE\0\0":
            (magic,) = struct.unpack_from("<H", head, pe + 24)
            return {0x10B: 32, 0x20B: 64}.get(magic)
    return None


def _elf_soname(data):
    """DT_SONAME of an ELF shared object: the name the library gives itself."""
    if len(data) < 0x40:
        return None
    bits64 = data[4] == 2
    order = "<" if data[5] == 1 else ">"
    if bits64:
        shoff, = struct.unpack_from(order + "Q", data, 0x28)
        shentsize, shnum = struct.unpack_from(order + "HH", data, 0x3A)
        section, entry = order + "IIQQQQII", order + "qQ"
    else:
        shoff, = struct.unpack_from(order + "I", data, 0x20)
        shentsize, shnum = struct.unpack_from(order + "HH", data, 0x2E)
        section, entry = order + "IIIIIIII", order + "iI"
    headers = [struct.unpack_from(section, data, shoff + i * shentsize) for i in range(shnum)]
    for _, kind, _, _, offset, size, link, _ in headers:
        if kind != 6 or link >= len(headers):  # SHT_DYNAMIC, linked to its string table
            continue
        strings = headers[link][4]
        for at in range(offset, offset + size, struct.calcsize(entry)):
            tag, value = struct.unpack_from(entry, data, at)
            if tag == 0:  # DT_NULL
                break
            if tag == 14:  # DT_SONAME
                end = data.index(b"\0", strings + value)
                return data[strings + value:end].decode("ascii", "replace")
    return None


def _pe_export_name(data):
    """The DLL name in a PE file's export directory: the name the DLL was linked as."""
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    (magic,) = struct.unpack_from("<H", data, optional)
    directories = optional + (96 if magic == 0x10B else 112)
    export_rva, export_size = struct.unpack_from("<II", data, directories)
    if not export_size:
        return None
    table = optional + optional_size

    def offset(rva):
        for i in range(sections):
            size, address, raw_size, raw = struct.unpack_from("<IIII", data, table + i * 40 + 8)
            if address <= rva < address + max(size, raw_size):
                return rva - address + raw
        raise ValueError(f"RVA 0x{rva:X} is in no section")

    (name_rva,) = struct.unpack_from("<I", data, offset(export_rva) + 12)
    start = offset(name_rva)
    return data[start:data.index(b"\0", start)].decode("ascii", "replace")


def library_name(data):
    """The name a library file gives itself (its SONAME, or a DLL's export name), None if it has none."""
    try:
        if data[:4] == b"\x7fELF":
            return _elf_soname(data)
        if data[:2] == b"MZ":
            return _pe_export_name(data)
    except (struct.error, ValueError, IndexError):
        return None
    return None


def is_simulated(name):
    """True when `name` (a SONAME, a DLL's name or a file name) is one of the simulated library's."""
    names = SIMULATED.posix_names + SIMULATED.windows_names
    return name is not None and name.lower() in (n.lower() for n in names)


class Located(NamedTuple):
    """A loaded library file and how it was found."""

    dll: object
    target: str          # what was loaded: a path, or the bare name the system searched for
    path: str            # the file the loader mapped
    stdcall: bool        # loaded with the stdcall convention (32-bit Windows)
    places: tuple        # every place tried before it, as (place, reason)
    file_bits: object    # the file's bitness from its header, None if not read
    name: object         # the name the loaded file gives itself (SONAME, DLL name), None if unread


def _bitness_mismatch(system, head_bits):
    return head_bits is not None and head_bits != system.bits


def _mismatch_text(system, head_bits):
    kind = "DLL" if system.windows else "library"
    return (f"wrong bitness: a {head_bits}-bit {kind}, but this Python is {system.bits}-bit "
            f"(use the {system.bits}-bit build, or a {head_bits}-bit Python)")


def _load_error_text(system, error, name=None):
    text = str(error) or error.__class__.__name__
    wrong_format = getattr(error, "winerror", None) == 193 or "wrong ELF class" in text
    if not wrong_format:
        return text
    found = system.find_library(name) if name else None
    where = f" ({found})" if found else ""
    return f"wrong bitness{where}: not a library for this {system.bits}-bit Python ({text})"


def _candidates(system, flavour, path):
    """The places to try, in order, as (label, target, is_search_name); and places skipped."""
    names = flavour.windows_names if system.windows else flavour.posix_names
    skipped = []

    def expand(label, target):
        if system.is_dir(target):
            return [(f"{label}, folder", system.path.join(target, n), False) for n in names]
        return [(label, target, False)]

    if path is not None:
        return expand("the path given", os.fspath(path)), skipped
    places = []
    value = system.getenv(flavour.variable)
    if value:
        places += expand(f"{flavour.variable}", value)
    else:
        skipped.append((f"environment variable {flavour.variable}", "not set"))
    places += [("the package's _native folder", system.path.join(NATIVE_DIR, n), False) for n in names]
    search = "the system's DLL search" if system.windows else "the system's library search"
    places += [(search, n, True) for n in names]
    return places, skipped


def locate(system, flavour, path=None):
    """Loads the first library of `flavour` that loads, or raises `LibraryNotFound`.

    An explicit `path` (a file, or a folder holding the file) is the only
    place tried; without it: the environment variable, the package's
    `_native/` folder, then the system's own search.
    """
    stdcall = system.windows and system.bits == 32
    places, tried = _candidates(system, flavour, path)
    for label, target, is_search_name in places:
        place = f"{label}: {target}" if not is_search_name else f"{label} for {target}"
        head_bits = None
        if not is_search_name:
            if not system.is_file(target):
                tried.append((place, "no such file"))
                continue
            try:
                head_bits = file_bits(system.read_head(target))
            except OSError as error:
                tried.append((place, f"cannot be read ({error})"))
                continue
            if _bitness_mismatch(system, head_bits):
                tried.append((place, _mismatch_text(system, head_bits)))
                continue
        try:
            dll = system.load(target, stdcall)
        except OSError as error:
            tried.append((place, _load_error_text(system, error, target if is_search_name else None)))
            continue
        loaded = system.loaded_path(dll, target)
        return Located(dll, target, loaded, stdcall, tuple(tried), head_bits, _own_name(system, loaded))
    raise LibraryNotFound(flavour.what, tried, None if system.windows else flavour.package)


def _own_name(system, path):
    try:
        return library_name(system.read_file(path))
    except OSError:
        return None
