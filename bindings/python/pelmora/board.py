"""A board attached at one slot of a loaded library."""

import ctypes
import warnings

from ._signatures import LENGTH, check_arguments, check_integer
from .boardtypes import BoardKind
from .errors import BoardFault, BoardFaultWarning
from .flags import RAISING_FAULTS, FaultFlags, StatusFlags

__all__ = ["Board", "Gage", "ON_FAULT_MODES"]

#: What a board does when a call leaves a fault bit of `RAISING_FAULTS` set.
ON_FAULT_MODES = ("raise", "warn", "ignore")

# Frames between the user's call and the warning: the public method,
# Board._call, Board._frame, Board._report (read_all and raw_all skip _call).
_USER_FRAME = 5

#: Sensor types 0 to SENSOR_TYPES - 1 exist.
SENSOR_TYPES = 44

_numpy_module = None
_RAISING = int(RAISING_FAULTS)  # an int: int & IntFlag runs Python code on every call


def _numpy():
    global _numpy_module
    if _numpy_module is None:
        try:
            import numpy
        except ImportError:
            return None
        _numpy_module = numpy
    return _numpy_module


def check_on_fault(mode):
    """`mode` if it is one of `ON_FAULT_MODES`, else ValueError."""
    if mode not in ON_FAULT_MODES:
        raise ValueError(f"on_fault must be one of {', '.join(ON_FAULT_MODES)}, not {mode!r}")
    return mode


class Board:
    """One board at one slot, made by `Library.attach`.

    Every method is one call of the matching export of the library, taken
    under the slot's lock (so threads may share a board).  After each call
    the board reads its fault word; while a bit of `RAISING_FAULTS` is set
    the values mean nothing, and the board raises `BoardFault` (on_fault
    "raise", the default), warns with `BoardFaultWarning` ("warn") or does
    neither ("ignore") until `reset()` clears it.  Reading `faults` and
    `status` never raises.

    A channel or group that is not on the board, or a sensor type beyond 0
    to 43, raises ValueError before any call, as do values outside what the
    export takes at all (beyond 16 signed bits, a byte beyond 8 bits); a
    wrong type raises TypeError.  A register number is passed on as it is.

    A board is a context manager: leaving the block closes it, which puts
    an empty placeholder back into the slot.  A closed board raises
    ValueError when used.
    """

    def __init__(self, native, slot, board_type, attached_address, on_fault, found_address=None):
        self._native = native
        self._dll = native.dll
        self._get_faults = native.dll.GetFaultFlags
        self._seen_faults = native.seen_faults
        self._lock = native.locks[slot]
        self._slot = slot
        self._type = board_type
        self._attached_address = attached_address
        self._found_address = attached_address if found_address is None else found_address
        self._on_fault = check_on_fault(on_fault)
        self._closed = False
        channels, groups = board_type.channels, board_type.groups
        self._limits = {
            "channel": (channels, f"a type {board_type.code} has channels 0 to {channels - 1}"),
            "group": (groups, f"a type {board_type.code} has groups 0 to {groups - 1}"),
            "sensor_type": (SENSOR_TYPES, f"sensor types are 0 to {SENSOR_TYPES - 1}"),
        }
        # One buffer per board for the reads of every channel: GetAllSensors
        # and DiagFunc1 write into it, the caller gets a copy.
        # (The copiers refer to the buffers, not to the board: a board that
        # nothing refers to is freed at once, and with it its slot.)
        values = self._values = (ctypes.c_double * channels)()
        raws = self._raws = (ctypes.c_int16 * channels)()
        self._buffers = ((values,), (raws,))
        self._lists = (lambda: values[:], lambda: raws[:])
        self._arrays = None

    # -- identity -------------------------------------------------------

    @property
    def gage(self):
        """The strain-gage calls of this board (`Gage`)."""
        # Made on each use: a board that refers to nothing of its own frees
        # its slot as soon as the program drops it.
        return Gage(self)

    @property
    def slot(self):
        """The board index 0 to 15 this board is attached at."""
        return self._slot

    @property
    def type(self):
        """The `BoardType` (code, kind, channels, groups)."""
        return self._type

    @property
    def channels(self):
        """The board's channel count (8, 16 or 32)."""
        return self._type.channels

    @property
    def groups(self):
        """The board's groups of eight channels."""
        return self._type.groups

    @property
    def attached_address(self):
        """The 32-bit address given to `SetBoardAttr`."""
        return self._attached_address

    @property
    def found_address(self):
        """The address the library attached (`GetBoardAdrs` right after attaching).

        The same as `attached_address`, except for a PCI card attached with
        0: then bus << 16 | slot of the card the scan found.
        """
        return self._found_address

    @property
    def closed(self):
        """True once `close()` put a placeholder back into the slot."""
        return self._closed

    @property
    def on_fault(self):
        """"raise", "warn" or "ignore": what a call that leaves a fault does."""
        return self._on_fault

    @on_fault.setter
    def on_fault(self, mode):
        self._on_fault = check_on_fault(mode)

    def __repr__(self):
        state = "closed" if self._closed else f"on_fault={self._on_fault!r}"
        if self._type.kind is BoardKind.PCI:
            where = f"bus {self._found_address >> 16}, slot {self._found_address & 0xFFFF}"
            if self._attached_address == 0:
                where += " (found by scanning)"
        elif self._type.kind is BoardKind.NETWORK:
            where = "address " + ".".join(str(self._attached_address >> s & 0xFF) for s in (24, 16, 8, 0))
        else:
            where = f"address 0x{self._attached_address:X}"
        return f"<pelmora.Board slot {self._slot}, type {self._type.code} ({self._type.kind.value}), {where}, {state}>"

    # -- the call frame -------------------------------------------------

    def _check_open(self):
        if self._closed:
            raise ValueError(f"board of slot {self._slot} is closed")

    def _call(self, name, *arguments):
        """Runs export `name` on this board with checked arguments and the fault check; returns its result."""
        self._check_open()
        values = check_arguments(name, arguments, limits=self._limits)
        return self._frame(name, getattr(self._dll, name), values, None, _USER_FRAME)

    def _frame(self, name, function, values, take=None, stacklevel=_USER_FRAME - 1):
        """Calls `function` (export `name`) under the slot's lock, then reads the fault word once.

        With `take`, the result is what `take()` returns, called under the
        lock too (the copy of a buffer that the next call overwrites).

        The bits this call set are those of the word after it that were
        not in the word after the call before it on this slot: nothing
        else of the package changes a slot's word in between.
        """
        if self._closed:
            self._check_open()
        slot = self._slot
        with self._lock:
            if self._closed:
                self._check_open()
            result = function(slot, *values)
            if take is not None:
                result = take()
            after = self._get_faults(slot)
            before = self._seen_faults[slot]
            self._seen_faults[slot] = after
        if after & _RAISING:
            self._report(name, before, after, stacklevel)
        return result

    def _report(self, name, before, after, stacklevel=_USER_FRAME):
        if not after & RAISING_FAULTS or self._on_fault == "ignore":
            return
        fault = BoardFault(self._slot, name, after, after & ~before)
        if self._on_fault == "raise":
            raise fault
        warnings.warn(BoardFaultWarning(fault), stacklevel=stacklevel)

    def _quiet_call(self, name):
        """An export whose result is a board word, read without the fault check."""
        self._check_open()
        with self._lock:
            self._check_open()
            return getattr(self._dll, name)(self._slot)

    def _fault_word(self):
        self._check_open()
        with self._lock:
            self._check_open()
            word = self._seen_faults[self._slot] = self._get_faults(self._slot)
            return word

    def close(self):
        """Puts an empty placeholder back into the slot; the board is closed. Idempotent."""
        with self._lock:
            if self._closed:
                return
            self._dll.SetBoardAttr(self._slot, 0, 0)
            self._closed = True
            self._native.release(self._slot, self)

    def __enter__(self):
        self._check_open()
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    # -- words of the board ----------------------------------------------

    @property
    def faults(self):
        """The fault word as `FaultFlags` (`GetFaultFlags`); never raises a fault."""
        return FaultFlags(self._fault_word())

    @property
    def status(self):
        """The status byte with the mode bits, as `StatusFlags` (`GetStatusFlags`); never raises a fault."""
        # A 16-bit word, sign-extended by the export.
        return StatusFlags(self._quiet_call("GetStatusFlags") & 0xFFFF)

    @property
    def address(self):
        """The address as attached (`GetBoardAdrs`); for a PCI card found by scanning, bus << 16 | slot."""
        return self._call("GetBoardAdrs")

    @property
    def firmware_version(self):
        """The firmware version word, sign-extended (`GetFWVersion`)."""
        return self._call("GetFWVersion")

    @property
    def product_id(self):
        """The product identity word, sign-extended (`GetProductID`); network units answer their type."""
        return self._call("GetProductID")

    # -- reading ----------------------------------------------------------

    def read(self, channel):
        """One channel in engineering units, converted with its sensor type (`GetSensorData`)."""
        return self._call("GetSensorData", channel)

    def read_all(self, numpy=False):
        """Every channel in engineering units in one transaction (`GetAllSensors`).

        A list of floats; with ``numpy=True`` a float64 numpy array when
        numpy is installed (a list otherwise).
        """
        return self._frame("GetAllSensors", self._dll.GetAllSensors, self._buffers[0],
                           self._numpy_copier(0) if numpy else self._lists[0])

    def raw(self, channel):
        """One channel's raw count, a signed 16-bit number (`DiagFunc2`)."""
        return self._call("DiagFunc2", channel)

    def raw_all(self, numpy=False):
        """Every channel's raw count in one transaction (`DiagFunc1`).

        A list of ints; with ``numpy=True`` an int16 numpy array when numpy
        is installed (a list otherwise).
        """
        return self._frame("DiagFunc1", self._dll.DiagFunc1, self._buffers[1],
                           self._numpy_copier(1) if numpy else self._lists[1])

    def _numpy_copier(self, which):
        """What copies buffer `which` (0 values, 1 raw counts) into a numpy array; into a list without numpy."""
        if self._arrays is None:
            np = _numpy()
            if np is None:
                return self._lists[which]
            # Views on the two buffers, made once; each read returns a copy.
            self._arrays = (np.frombuffer(self._values, dtype=np.float64), np.frombuffer(self._raws, dtype=np.int16))
        return self._arrays[which].copy

    def ambient(self, group):
        """The ambient temperature of a group of eight channels, in degrees (`GetAmbientTemp`).

        A group whose temperature cannot be read (on a 211, groups 2 and 3,
        whose command bytes are the board's standby commands) raises
        ValueError rather than answer the 0.0 the library gives for it."""
        if 0 <= group < self._type.groups and not self._type.reads_ambient(group):
            raise ValueError(f"the ambient temperature of group {group} of a type {self._type.code} cannot be read: "
                             "its command byte is another command of the board")
        return self._call("GetAmbientTemp", group)

    # -- set-up -----------------------------------------------------------

    def reset(self):
        """Resets the library's view and the hardware (`ResetBoard`); clears the fault bits 0x07 and NET.

        Raises only if the reset itself leaves a fault.  Costs up to about
        1 s on a dead board, about 2.2 s on a network unit that does not answer.
        """
        self._call("ResetBoard")

    def set_sensor_type(self, channel, sensor_type):
        """Sets a channel's sensor type 0 to 43 (`SetSensorType`); one the board does not take is ignored."""
        self._call("SetSensorType", channel, sensor_type)

    def set_filter(self, channel, filter):
        """Sends a channel's filter byte as it is (`SetFilter`)."""
        self._call("SetFilter", channel, filter)

    def set_fail_mode(self, channel, on):
        """Fail mode on or off for the channel's group of eight (`SetFailMode`)."""
        self._call("SetFailMode", channel, on)

    def hi_speed(self):
        """High-speed mode on, sent once until `reset()` (`SetHiSpeedMode`)."""
        self._call("SetHiSpeedMode")

    def reject_50hz(self):
        """50 Hz rejection on, sent once until `reset()`; there is no way to turn it off (`SetReject50Hz`)."""
        self._call("SetReject50Hz")

    def low_power(self, on):
        """Low-power standby on or off, sent on every call (`SetLoPwrStandby`)."""
        self._call("SetLoPwrStandby", on)

    def calibrate(self, channel, mode, value):
        """Sends `value` in counts of the channel's sensor type in calibration `mode` (`Calibrate`).

        Returns the board's answer: a 16-bit count in mode 3, a board float otherwise.
        """
        return self._call("Calibrate", channel, mode, value)

    def set_coefficients(self, channel, c1, c2, c3):
        """Sends three coefficients (`SetCoefficients`); on alternate boards sets sensor type 30."""
        self._call("SetCoefficients", channel, c1, c2, c3)

    # -- network units ------------------------------------------------------

    @property
    def unit_version(self):
        """The network unit's version word, sign-extended (`GetIoNetVersion`); 0 on other kinds."""
        return self._call("GetIoNetVersion")

    def check_reset(self):
        """True once after the unit restarted (`ChkIoNetReset`); then send your set-up again."""
        return bool(self._call("ChkIoNetReset"))

    def set_timeout(self, timeout):
        """Sends the unit's time-out in the unit's own time unit (`SetIoNetTimeout`); default 10000."""
        self._call("SetIoNetTimeout", timeout)

    def read_register(self, register):
        """Reads one byte register (`DiagFunc3`): a port on the unit's bus, an I/O port on port boards."""
        return self._call("DiagFunc3", register)

    def write_register(self, register, value):
        """Writes one byte register (`DiagFunc4`), as `read_register`; PCI cards do nothing."""
        self._call("DiagFunc4", register, value)

    # -- low level ----------------------------------------------------------

    def diagnostic(self, channel, byte1, byte2, reply_length=0):
        """Sends the channel's extended command with two bytes (`Diagnostic`).

        Returns the `reply_length` (0 to 127) reply bytes as bytes; 0 asks for no reply.
        """
        reply_length = check_integer(reply_length, "reply_length", LENGTH)
        buffer = (ctypes.c_uint8 * max(reply_length, 1))()
        self._call("Diagnostic", channel, byte1, byte2, reply_length, buffer)
        return bytes(buffer[:reply_length])


class Gage:
    """The strain-gage calls of a board (`board.gage`)."""

    def __init__(self, board):
        self._board = board

    def set_cal(self, channel, value, word):
        """Writes the calibration value and word and reads them back, up to three times (`SetGageCal`).

        A value the board's 4-byte float cannot hold exactly (0.1, say)
        never matches and is written three times; nothing is reported.
        """
        self._board._call("SetGageCal", channel, value, word)

    def get_cal(self, channel):
        """The calibration value and word as ``(value, word)`` (`GetGageCal`)."""
        value, word = ctypes.c_double(), ctypes.c_int16()
        self._board._call("GetGageCal", channel, ctypes.byref(value), ctypes.byref(word))
        return value.value, word.value

    def span(self, channel, span):
        """Sends the span count (`SetGageSpan`)."""
        self._board._call("SetGageSpan", channel, span)

    def tare(self, channel):
        """Triggers a tare (`SetGageTare`)."""
        self._board._call("SetGageTare", channel)

    def zero(self, channel):
        """Triggers a zero (`SetGageZero`)."""
        self._board._call("SetGageZero", channel)
