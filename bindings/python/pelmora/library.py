"""The loaded library: its 16 slots, attaching, and the calls that need no board."""

import ctypes
import os
import socket
import sys
import threading
import weakref
from typing import NamedTuple

from . import _loader
from ._signatures import SLOT, TYPE, U32, apply_signatures, check_arguments, check_integer
from .board import SENSOR_TYPES, Board, check_on_fault
from .boardtypes import BOARD_TYPES, BoardKind
from .errors import AttachError
from .flags import FaultFlags, ProbeResult

__all__ = ["Library", "PciCard", "convert", "probe", "inet_aton", "inet_ntoa", "diagnostics", "SLOTS"]

#: Board indexes of a library: 0 to SLOTS - 1.
SLOTS = 16
_PROBE_INDEX = 0xFFFFFFFF
_PROBE_TYPE = 4
_DETACH_TYPE = 0  # an unlisted type: SetBoardAttr leaves an empty placeholder
_SENSOR_TYPE_LIMIT = {"sensor_type": (SENSOR_TYPES, f"sensor types are 0 to {SENSOR_TYPES - 1}")}

# The operating system as the loader sees it (a stand-in replaces it in tests).
SYSTEM = _loader.HostSystem()

_files = {}            # one _Native per library file, so that Library objects share its slots
_files_lock = threading.Lock()
_first_library = None  # what the module-level utilities use


class _Native:
    """One loaded library file: the ctypes object, its slot locks and the boards holding slots."""

    def __init__(self, located, simulated, bench):
        self.dll = located.dll
        self.located = located
        self.simulated = simulated
        self.bench = bench
        self.locks = [threading.Lock() for _ in range(SLOTS)]
        # Each slot's fault word as last read: a board call reads the word
        # once, after the call, and the bits it set are those not in here.
        self.seen_faults = [0] * SLOTS
        self._holders = [None] * SLOTS
        apply_signatures(self.dll)

    def holder(self, slot):
        """The live, open board holding `slot`, or None."""
        ref = self._holders[slot]
        board = ref() if ref is not None else None
        return board if board is not None and not board.closed else None

    def hold(self, slot, board):
        self._holders[slot] = weakref.ref(board)

    def release(self, slot, board):
        if self.holder(slot) is board:
            self._holders[slot] = None

    def boards(self):
        return [b for b in (self.holder(s) for s in range(SLOTS)) if b is not None]


def _file_key(path):
    return os.path.normcase(os.path.realpath(path))


def _bench_key(bench):
    return None if bench is None else _file_key(bench)


class _BenchVariable:
    """PELMORA_BENCH set to `bench` while the simulated library loads, then put back."""

    def __init__(self, bench):
        self.bench = bench

    def __enter__(self):
        self.saved = os.environ.get("PELMORA_BENCH")
        if self.bench is not None:
            os.environ["PELMORA_BENCH"] = self.bench
        return self

    def __exit__(self, *exc):
        if self.bench is None:
            return
        if self.saved is None:
            os.environ.pop("PELMORA_BENCH", None)
        else:
            os.environ["PELMORA_BENCH"] = self.saved


class Library:
    """A loaded Pelmora library (or, with ``simulated=True``, the simulated one).

    `Library(path)` loads only `path` (a file, or a folder holding it),
    the product or the simulated library: `simulated` tells which was loaded.
    `Library()` tries, in order: the environment variable PELMORA_LIBRARY,
    the package's ``_native/`` folder, and the system's library search
    (libpelmora.so.1, libpelmora.so; Pelmora.dll on Windows).
    `Library(simulated=True)` finds the simulated library the same way
    (PELMORA_SIM_LIBRARY; libpelmora-sim.so.1, libpelmora-sim.so;
    PelmoraSim.dll) with the bench file `bench` (else PELMORA_BENCH, else the
    built-in bench); the bench is fixed when that library first loads.
    `bench` works with a path to the simulated library too; asking for
    the simulated library or a bench of a file that is the product raises
    ValueError.

    On 32-bit Windows the DLL is called with the stdcall convention.  When
    nothing loads, `LibraryNotFound` lists every place tried and why it
    failed, a file of the wrong bitness saying so.  Library objects over
    the same file share its 16 slots.
    """

    def __init__(self, path=None, *, simulated=False, bench=None):
        global _first_library
        if bench is not None:
            bench = os.path.abspath(os.fspath(bench))
            if not os.path.isfile(bench):
                raise FileNotFoundError(f"bench file {bench} does not exist")
        # Only the simulated library reads a bench: without a path, a bench
        # means that library is the one to look for.
        flavour = _loader.SIMULATED if simulated or bench is not None else _loader.PRODUCT
        with _files_lock:
            with _BenchVariable(bench):
                located = _loader.locate(SYSTEM, flavour, path)
                # What a simulated library read at load, if this load was its first.
                loaded_bench = os.environ.get("PELMORA_BENCH") or None
            # Which library this is, the file says itself: the product and
            # the simulated library export the same 34 functions.
            is_simulated = _loader.is_simulated(located.name or SYSTEM.path.basename(located.path))
            if not is_simulated and (simulated or bench is not None):
                asked = "simulated=True" if simulated else "bench="
                raise ValueError(f"{located.path} is the Pelmora library ({located.name or SYSTEM.path.basename(located.path)}), "
                                 f"not the simulated one that {asked} asks for; give the simulated library's path "
                                 f"({', '.join(_loader.SIMULATED.posix_names + _loader.SIMULATED.windows_names)})")
            key = _file_key(located.path)
            native = _files.get(key)
            if native is None:
                native = _Native(located, is_simulated, loaded_bench if is_simulated else None)
                _files[key] = native
            elif bench is not None and _bench_key(bench) != _bench_key(native.bench):
                loaded = native.bench or "the built-in bench"
                raise ValueError(f"the simulated library {located.path} is already loaded with {loaded}; "
                                 f"its bench cannot change in this process: run another bench in a subprocess")
            self._native = native
            if _first_library is None:
                _first_library = self

    # -- what was loaded --------------------------------------------------

    @property
    def path(self):
        """The library file that was loaded."""
        return self._native.located.path

    @property
    def simulated(self):
        """True when the loaded file is the simulated library (by its SONAME or DLL name, not by how it was asked for)."""
        return self._native.simulated

    @property
    def bench(self):
        """The bench file the simulated library read at load, None for the built-in bench (or the product)."""
        return self._native.bench

    @property
    def stdcall(self):
        """True when the library is called with the stdcall convention (32-bit Windows)."""
        return self._native.located.stdcall

    @property
    def bits(self):
        """The bitness of the library (that of this Python: the loader takes no other)."""
        return SYSTEM.bits

    @property
    def places_tried(self):
        """The places tried before the one that loaded, as (place, reason) pairs."""
        return self._native.located.places

    @property
    def boards(self):
        """The open boards of this library file, in slot order."""
        return self._native.boards()

    @property
    def dll(self):
        """The ctypes library object, with the signatures of all 34 functions set."""
        return self._native.dll

    def __repr__(self):
        kind = "simulated " if self.simulated else ""
        return f"<pelmora.Library {kind}{self.path}>"

    # -- boards -------------------------------------------------------------

    def _address(self, board_type, address):
        kind = board_type.kind
        if isinstance(address, str):
            if kind is not BoardKind.NETWORK:
                raise TypeError(f"a dotted IPv4 address is for network units, not a {kind.value}")
            return self.inet_aton(address)
        if isinstance(address, tuple):
            if kind is not BoardKind.PCI:
                raise TypeError(f"a (bus, slot) address is for PCI cards, not a {kind.value}")
            if len(address) != 2:
                raise ValueError(f"a PCI address is (bus, slot), not {address!r}")
            bus, pci_slot = (check_integer(v, n, U32) for v, n in zip(address, ("bus", "slot")))
            if bus > 0xFFFF or pci_slot > 0xFFFF:
                raise ValueError(f"bus and slot must be 0 to 65535, not {address!r}")
            return bus << 16 | pci_slot
        return check_integer(address, "address", U32)

    def attach(self, slot, type, address, reset=True, on_fault="raise"):
        """Attaches a board of `type` at `address` in `slot` and returns its `Board` (`SetBoardAttr`).

        `address` is a number, a dotted IPv4 text for network units, or
        ``(bus, slot)`` for PCI cards (0 = take the first card found).  With
        `reset` (the default) the board is reset at once (`ResetBoard`); if
        that leaves a fault the slot is freed again and `BoardFault` raised
        (with on_fault "raise").  A failed attach raises `AttachError`.
        A slot held by an open board cannot be attached (ValueError).
        """
        slot = check_integer(slot, "slot", SLOT)
        code = check_integer(type, "type", TYPE)
        if code not in BOARD_TYPES:
            known = ", ".join(str(c) for c in BOARD_TYPES)
            raise ValueError(f"unknown board type {code}; the library takes {known}")
        board_type = BOARD_TYPES[code]
        number = self._address(board_type, address)
        check_on_fault(on_fault)
        native = self._native
        with native.locks[slot]:
            holder = native.holder(slot)
            if holder is not None:
                raise ValueError(f"slot {slot} is held by {holder!r}: close it first")
            if native.dll.SetBoardAttr(slot, code, number) != 1:
                error = AttachError(slot, code, number, native.dll.GetFaultFlags(slot))
            else:
                error = None
                # A PCI card of address 0 is the first one the scan found.
                found = native.dll.GetBoardAdrs(slot) if board_type.kind is BoardKind.PCI else number
                board = Board(native, slot, board_type, number, on_fault, found)
                native.hold(slot, board)
                before = after = native.seen_faults[slot] = native.dll.GetFaultFlags(slot)
                if reset:
                    native.dll.ResetBoard(slot)
                    after = native.seen_faults[slot] = native.dll.GetFaultFlags(slot)
        if error is not None:
            raise error
        if reset:
            try:
                board._report("ResetBoard", before, after, stacklevel=3)
            except BaseException:
                board.close()
                raise
        return board

    def scan(self, types=None):
        """The PCI cards a scan finds, as `PciCard` (bus, slot, type), ordered by bus and slot.

        Enumerates as an application does with the library's own calls: for
        each PCI type (or those of `types`), `SetBoardAttr(slot, type, 0)`
        in a free slot attaches the first card of the type that is not
        registered yet; keeping it and attaching again in the next free
        slot finds the next card, until an attach fails.  Then every slot
        used gets its empty placeholder back.  Nothing is sent to a card.

        The cards of this process's open boards are listed too; a card
        another program holds is not found.  Only slots that no open board
        holds are used, so at most that many cards of one type are found.
        """
        codes = sorted(c for c, t in BOARD_TYPES.items() if t.kind is BoardKind.PCI)
        if types is not None:
            wanted = [check_integer(t, "type", TYPE) for t in types]
            for code in wanted:
                if code not in codes:
                    raise ValueError(f"type {code} is not a PCI card; the PCI types are {', '.join(map(str, codes))}")
            codes = sorted(set(wanted))
        native = self._native
        found = {PciCard(b.found_address >> 16, b.found_address & 0xFFFF, b.type.code)
                 for b in native.boards() if b.type.code in codes}
        for code in codes:
            found.update(self._scan_type(code))
        return sorted(found)

    def _scan_type(self, code):
        """The cards of type `code` that free slots can hold, each attached once and then released."""
        native = self._native
        held, cards = [], []
        try:
            for slot in range(SLOTS):
                native.locks[slot].acquire()
                if native.holder(slot) is not None:
                    native.locks[slot].release()
                    continue
                held.append(slot)
                if native.dll.SetBoardAttr(slot, code, 0) != 1:
                    break
                address = native.dll.GetBoardAdrs(slot)
                cards.append(PciCard(address >> 16, address & 0xFFFF, code))
        finally:
            for slot in held:
                native.dll.SetBoardAttr(slot, _DETACH_TYPE, 0)
                native.seen_faults[slot] = native.dll.GetFaultFlags(slot)
                native.locks[slot].release()
        return cards

    def faults(self, slot):
        """The fault word of any slot as `FaultFlags` (0x58 on an empty one); never raises a fault."""
        slot = check_integer(slot, "slot", SLOT)
        with self._native.locks[slot]:
            word = self._native.seen_faults[slot] = self._native.dll.GetFaultFlags(slot)
            return FaultFlags(word)

    # -- calls without a board ------------------------------------------------

    def convert(self, sensor_type, raw):
        """Converts a raw count with a sensor type 0 to 43, without a board (`DiagFunc0`)."""
        sensor_type, raw = check_arguments("DiagFunc0", (sensor_type, raw), limits=_SENSOR_TYPE_LIMIT)
        return self._native.dll.DiagFunc0(0, sensor_type, raw)

    def inet_aton(self, text):
        """Dotted IPv4 text as a 32-bit address, first octet in the top byte (`InetAtoN`).

        Text that does not parse raises ValueError (the library would give 0xFFFFFFFF).
        """
        if not isinstance(text, str):
            raise TypeError(f"an IPv4 address text must be a str, not {type(text).__name__}")
        try:
            encoded = text.encode("ascii")
        except UnicodeEncodeError:
            raise ValueError(f"{text!r} is not an IPv4 address") from None
        if b"\0" in encoded:
            raise ValueError(f"{text!r} is not an IPv4 address")
        number = self._native.dll.InetAtoN(encoded)
        if number == 0xFFFFFFFF and not _is_broadcast(text):
            raise ValueError(f"{text!r} is not an IPv4 address")
        return number

    def inet_ntoa(self, address):
        """A 32-bit address (first octet in the top byte) as dotted text (`InetNtoA`)."""
        (address,) = check_arguments("InetNtoA", (address,))
        buffer = ctypes.create_string_buffer(16)
        self._native.dll.InetNtoA(buffer, address)
        return buffer.value.decode("ascii")

    def probe(self, address):
        """Sends an ICMP echo request to `address` and returns the `ProbeResult` (`SetBoardAttr(0xFFFFFFFF, 4, ...)`).

        `address` is a dotted text or a 32-bit number.  Takes at most about
        a second; on Linux it needs root or CAP_NET_RAW (else NO_RAW_SOCKET).
        """
        number = self.inet_aton(address) if isinstance(address, str) else check_integer(address, "address", U32)
        code = self._native.dll.SetBoardAttr(_PROBE_INDEX, _PROBE_TYPE, number)
        return ProbeResult(code)

    def diagnostics(self):
        """Where this library was loaded from, its bitness and convention, and its boards, as a dict."""
        located = self._native.located
        boards = []
        for board in self.boards:
            with self._native.locks[board.slot]:
                faults = self._native.dll.GetFaultFlags(board.slot)
            boards.append({"slot": board.slot, "type": board.type.code, "kind": board.type.kind.value,
                           "address": board.attached_address, "faults": faults, "on_fault": board.on_fault})
        return {
            "path": located.path,
            "loaded_as": located.target,
            "simulated": self.simulated,
            "bench": self.bench if self.simulated else None,
            "bits": self.bits,
            "file_bits": located.file_bits,
            "calling_convention": "stdcall" if located.stdcall else "cdecl",
            "places_tried_before": [f"{place}: {reason}" for place, reason in located.places],
            "boards": boards,
        }


class PciCard(NamedTuple):
    """A PCI card that a scan found: its bus and slot, and its board type."""

    bus: int
    slot: int
    type: int

    @property
    def address(self):
        """The card's address for `attach`: bus << 16 | slot."""
        return self.bus << 16 | self.slot


def _is_broadcast(text):
    try:
        return socket.inet_aton(text) == b"\xff\xff\xff\xff"
    except OSError:
        return False


def _library(library):
    if library is not None:
        return library
    return _first_library if _first_library is not None else Library()


def convert(sensor_type, raw, library=None):
    """`Library.convert` on `library`, else the first Library of this process (else `Library()`)."""
    return _library(library).convert(sensor_type, raw)


def probe(address, library=None):
    """`Library.probe` on `library`, else the first Library of this process (else `Library()`)."""
    return _library(library).probe(address)


def inet_aton(text, library=None):
    """`Library.inet_aton` on `library`, else the first Library of this process (else `Library()`)."""
    return _library(library).inet_aton(text)


def inet_ntoa(address, library=None):
    """`Library.inet_ntoa` on `library`, else the first Library of this process (else `Library()`)."""
    return _library(library).inet_ntoa(address)


def diagnostics():
    """Every library file loaded in this process, with its place, bitness and boards, and the Python running."""
    with _files_lock:
        natives = list(_files.values())
    libraries = []
    for native in natives:
        library = Library.__new__(Library)
        library._native = native
        libraries.append(library.diagnostics())
    return {"python": sys.version.split()[0], "python_executable": sys.executable,
            "python_bits": SYSTEM.bits, "libraries": libraries}
