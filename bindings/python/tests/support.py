"""Helpers of the tests: simulated IoNet units in processes of their own, a
unit that never answers, the unit's request language, and a stand-in for the
operating system's loader."""

import itertools
import ntpath
import os
import posixpath
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
from pathlib import Path
from typing import NamedTuple

REPO = Path(__file__).resolve().parents[3]
UNIT_PORT = 4300

# ---------------------------------------------------------------------------
# Programs of the build (or of an installed system)


def find_program(variable, candidates, command):
    """The program named by `variable`, else the first existing candidate, else `command` on PATH."""
    value = os.environ.get(variable)
    if value:
        return value
    for candidate in candidates:
        if candidate.is_file() and os.access(candidate, os.X_OK):
            return str(candidate)
    return shutil.which(command)


def tool_program():
    """The `pelmora` tool, whose `unit` command serves a unit holding the demo's pattern of counts."""
    return find_program("PELMORA_TOOL", [REPO / "build" / "tools" / "pelmora"], "pelmora")


def unit_program():
    """The simulated unit as a program of its own (all counts 0, firmware 0x0100)."""
    return find_program("PELMORA_UNIT_PROGRAM", [REPO / "build" / "sim" / "pelmora-ionet-unit"], "pelmora-ionet-unit")


# ---------------------------------------------------------------------------
# Loopback addresses of this test run: port 4300 is fixed, so every unit
# needs an address of its own, and other test runs on the machine use theirs.

_addresses = itertools.count()


def free_loopback():
    """A loopback address whose port 4300 nobody holds right now."""
    pid = os.getpid()
    for _ in range(200):
        n = next(_addresses)
        address = f"127.{100 + pid % 100}.{(pid // 100 + n // 250) % 256}.{n % 250 + 2}"
        probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            probe.bind((address, UNIT_PORT))
        except OSError:
            continue
        finally:
            probe.close()
        return address
    raise RuntimeError("no free loopback address for a unit")


# ---------------------------------------------------------------------------
# The unit's request language, as the unit runs it: a 16-bit sequence number
# (low byte first), then sub-commands with their operands.

_OPERAND_BYTES = {0x01: 3, 0x02: 2, 0x03: 2, 0x04: 3, 0x05: 0, 0x06: 3, 0x07: 0, 0x09: 0, 0x0A: 2}
WRITE_PORT = 0x04
SET_TIMEOUT = 0x01


class Request(NamedTuple):
    """One request datagram a unit printed."""

    port: int          # the sender's UDP port: one per board
    sequence: int
    steps: tuple       # (sub-command, operand bytes)
    raw: bytes

    def writes(self):
        """Every (port, byte) the request writes on the unit's bus, in order."""
        return [(op[0] | op[1] << 8, op[2]) for code, op in self.steps if code == WRITE_PORT]

    def timeouts(self):
        """The values of the request's set-time-out steps."""
        return [op[0] | op[1] << 8 | op[2] << 16 for code, op in self.steps if code == SET_TIMEOUT]

    def shape(self):
        """The request without its sequence number."""
        return self.raw[2:]


def parse_request(port, data):
    steps = []
    at = 2
    while at < len(data):
        code = data[at]
        length = _OPERAND_BYTES[code]
        steps.append((code, bytes(data[at + 1:at + 1 + length])))
        at += 1 + length
    return Request(port, data[0] | data[1] << 8, tuple(steps), bytes(data))


_LINE = re.compile(r"^\d+\.\d+\.\d+\.\d+:(\d+) ->((?: [0-9A-F]{2})+)\s*$")


class UnitProcess:
    """A simulated unit in a process of its own, with the requests it printed."""

    def __init__(self, argv, address):
        self.address = address
        self._out = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen(argv, stdout=self._out, stderr=subprocess.STDOUT, text=True)
        deadline = time.monotonic() + 5
        while address not in self.text():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise RuntimeError(f"the unit did not start: {' '.join(argv)}\n{self.text()}")
            time.sleep(0.01)

    def text(self):
        self._out.seek(0)
        return self._out.read()

    def requests(self):
        """Every request printed so far, in order."""
        found = []
        for line in self.text().splitlines():
            match = _LINE.match(line)
            if match:
                found.append(parse_request(int(match.group(1)), bytes.fromhex(match.group(2))))
        return found

    def wait_requests(self, count, timeout=3.0):
        """The requests once at least `count` are printed (the unit prints every 50 to 100 ms)."""
        deadline = time.monotonic() + timeout
        while True:
            found = self.requests()
            if len(found) >= count or time.monotonic() > deadline:
                return found
            time.sleep(0.01)

    def wait_until(self, predicate, timeout=3.0):
        """The requests once `predicate(requests)` holds (or the time is up)."""
        deadline = time.monotonic() + timeout
        while True:
            found = self.requests()
            if predicate(found) or time.monotonic() > deadline:
                return found
            time.sleep(0.01)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._out.close()


def start_pattern_unit(type_code=431, address=None):
    """`pelmora unit` on `address` (else a free one), holding the demo's pattern.

    Channels 0 to 7 read 1234, -2000, 8000, 9000, 250, 30000, -32768,
    32767; channel c of 8 to 15 reads type * 10 + c * 997 - 16000; the
    ambient temperatures are 21.5 and 22.5 degrees, the firmware 0x0123,
    the unit version 0x0100.
    """
    address = address or free_loopback()
    return UnitProcess([tool_program(), "unit", "--listen", address, "--type", str(type_code)], address)


def start_plain_unit(type_code=431):
    """The unit program, printing each request."""
    address = free_loopback()
    return UnitProcess([unit_program(), "--type", str(type_code), "--address", address,
                        "--port", str(UNIT_PORT)], address)


def pattern_count(type_code, channel):
    """What channel `channel` of a `pelmora unit` of `type_code` reads."""
    low = [1234, -2000, 8000, 9000, 250, 30000, -32768, 32767]
    return low[channel] if channel < 8 else type_code * 10 + channel * 997 - 16000


class SilentUnit:
    """A socket on a unit's address and port that takes every request and never answers."""

    def __init__(self):
        self.address = free_loopback()
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind((self.address, UNIT_PORT))
        self.socket.setblocking(False)

    def received(self):
        """The datagrams that arrived since the last look (loopback delivers before sendto returns)."""
        found = []
        while True:
            try:
                data, sender = self.socket.recvfrom(2048)
            except BlockingIOError:
                return found
            found.append(parse_request(sender[1], data))

    def close(self):
        self.socket.close()


# ---------------------------------------------------------------------------
# A stand-in for the operating system's loader, and a stand-in library.


class FakeFunction:
    """One export of a stand-in library: records its calls and runs `behaviour`."""

    def __init__(self, dll, name):
        self.dll = dll
        self.name = name
        self.argtypes = None
        self.restype = "unset"

    def __call__(self, *arguments):
        return self.dll.run(self.name, arguments)


class FakeDll:
    """A stand-in library with the 34 exports.

    Every call is logged as (name, arguments, thread); `behaviour[name]` may
    give a function of the arguments; calls on one slot are checked for
    overlap (the package promises there is none).
    """

    def __init__(self, names):
        self.calls = []
        self.behaviour = {}
        self.faults = {}
        self.overlaps = []
        self._active = {}
        self._lock = threading.Lock()
        for name in names:
            setattr(self, name, FakeFunction(self, name))

    def run(self, name, arguments):
        # Calls that touch no board are not calls on a slot.
        boardless = name in ("InetNtoA", "InetAtoN", "DiagFunc0") or (name == "SetBoardAttr" and arguments[0] > 15)
        slot = None if boardless else arguments[0]
        with self._lock:
            self.calls.append((name, arguments, threading.get_ident()))
            if slot is not None:
                if self._active.get(slot, 0):
                    self.overlaps.append((name, slot))
                self._active[slot] = self._active.get(slot, 0) + 1
        try:
            if name in self.behaviour:
                return self.behaviour[name](*arguments)
            if name == "GetFaultFlags":
                return self.faults.get(slot, 0)
            if name == "SetBoardAttr":
                return 1
            return 0
        finally:
            if slot is not None:
                with self._lock:
                    self._active[slot] -= 1

    def names_called(self):
        return [name for name, _, _ in self.calls]


class StandInSystem:
    """The operating system as the loader sees it, made up: which files exist
    with which header, the environment, and which targets load."""

    def __init__(self, windows, bits, export_names, files=None, environ=None, loadable=(), errors=None,
                 found=None):
        self.windows = windows
        self.bits = bits
        self.path = ntpath if windows else posixpath
        self.files = dict(files or {})       # path -> header bytes
        self.environ = dict(environ or {})
        self.loadable = set(loadable)        # targets (paths or bare names) that load
        self.errors = dict(errors or {})     # target -> OSError to raise
        self.found = dict(found or {})       # bare name -> path the system's search would take
        self.loads = []                      # (target, stdcall) in the order tried
        self.environ_at_load = []
        self.dlls = {}
        self._names = export_names

    def getenv(self, name):
        return self.environ.get(name) or None

    def is_file(self, path):
        return path in self.files

    def is_dir(self, path):
        return any(self.path.dirname(p) == path for p in self.files)

    def read_head(self, path, size=1024):
        return self.files[path][:size]

    def read_file(self, path):
        if path not in self.files:
            raise OSError(f"{path}: no such file")
        return self.files[path]

    def load(self, target, stdcall):
        self.loads.append((target, stdcall))
        self.environ_at_load.append(os.environ.get("PELMORA_BENCH"))
        if target in self.errors:
            raise self.errors[target]
        if target not in self.loadable:
            raise OSError(f"{target}: cannot open shared object file")
        return self.dlls.setdefault(target, FakeDll(self._names))

    def find_library(self, name):
        return self.found.get(name)

    def loaded_path(self, dll, fallback):
        return fallback


def pe_header(bits):
    """The first bytes of a DLL: DOS stub pointer, PE signature, file header, optional-header magic."""
    head = bytearray(0x100)
    head[0:2] = b"MZ"
    head[0x3C:0x40] = (0x80).to_bytes(4, "little")
    head[0x80:0x84] = b"PE\0\0"
    head[0x84:0x86] = (0x14C if bits == 32 else 0x8664).to_bytes(2, "little")
    head[0x98:0x9A] = (0x10B if bits == 32 else 0x20B).to_bytes(2, "little")
    return bytes(head)


def elf_header(bits):
    """The first bytes of an ELF shared object of `bits`."""
    return b"\x7fELF" + bytes([1 if bits == 32 else 2, 1, 1]) + bytes(57)



def elf_with_soname(soname):
    """A 64-bit ELF shared object of three sections (none, .dynstr, .dynamic) whose DT_SONAME is `soname`."""
    import struct
    strings = b"\0" + soname.encode() + b"\0"
    dynamic = struct.pack("<qQqQ", 14, 1, 0, 0)  # DT_SONAME at offset 1, DT_NULL
    strings_at, dynamic_at = 0x40, 0x40 + len(strings)
    sections_at = dynamic_at + len(dynamic)
    header = b"\x7fELF" + bytes([2, 1, 1]) + bytes(9)
    header += struct.pack("<HHIQQQIHHHHHH", 3, 62, 1, 0, 0, sections_at, 0, 64, 0, 0, 64, 3, 0)
    section = struct.Struct("<IIQQQQIIQQ")
    sections = (section.pack(*[0] * 10)
                + section.pack(0, 3, 0, 0, strings_at, len(strings), 0, 0, 1, 0)
                + section.pack(0, 6, 0, 0, dynamic_at, len(dynamic), 1, 0, 8, 16))
    return header + strings + dynamic + sections


def pe_with_export_name(bits, name):
    """A DLL of `bits` with one section holding an export directory that names the DLL `name`."""
    head = bytearray(pe_header(bits)) + bytearray(0x300)
    optional_size = 0xE0 if bits == 32 else 0xF0
    head[0x86:0x88] = (1).to_bytes(2, "little")                       # one section
    head[0x94:0x96] = optional_size.to_bytes(2, "little")
    directories = 0x98 + (96 if bits == 32 else 112)
    head[directories:directories + 8] = (0x1000).to_bytes(4, "little") + (40).to_bytes(4, "little")
    section = 0x98 + optional_size
    for at, value in ((8, 0x100), (12, 0x1000), (16, 0x100), (20, 0x200)):
        head[section + at:section + at + 4] = value.to_bytes(4, "little")
    head[0x200 + 12:0x200 + 16] = (0x1000 + 40).to_bytes(4, "little")  # the export directory's Name
    head[0x228:0x228 + len(name) + 1] = name.encode() + b"\0"
    return bytes(head)
