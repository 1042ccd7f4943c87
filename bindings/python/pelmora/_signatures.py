"""The 34 exported functions of the library, in one table.

Each entry gives the result type and, per argument, its name, its ctypes
type and the kind of value it carries.  The table sets the ctypes
signatures when a library file is loaded, and the kind drives the check of
every argument before a call: the library takes every integer as a 32-bit
value and then reads only some of its bits (the low 16 as a signed number
for channels, groups, registers, spans, words, raw counts and sensor types;
the low 8 for bytes), so a value outside those bits would be cut silently
by the library, and one outside 32 bits by ctypes.  Both are refused here.
"""

import numbers
import operator

from ctypes import POINTER, c_char_p, c_double, c_int16, c_int32, c_uint8, c_uint32

__all__ = ["SIGNATURES", "EXPORT_NAMES", "apply_signatures", "check_argument", "check_arguments"]

# Kinds of argument: (lowest, highest, what the library does with it).
SLOT = "slot"        # board index 0..15
I16 = "i16"          # low 16 bits read as a signed number
U8 = "u8"            # low 8 bits
LENGTH = "length"    # reply length of Diagnostic: 1..127 bytes, 0 for none
FLAG = "flag"        # nonzero means on
TYPE = "type"        # board type code, a plain 32-bit number
U32 = "u32"          # address: all 32 bits
TIMEOUT = "timeout"  # the unit's time-out, sent as at most 24 bits
REAL = "real"        # a double
OUT = "out"          # a buffer the package supplies
TEXT = "text"        # NUL-terminated text

_RANGES = {
    SLOT: (0, 15, "a board index 0 to 15"),
    I16: (-32768, 32767, "the library reads its low 16 bits as a signed number"),
    U8: (0, 255, "the library reads its low 8 bits"),
    LENGTH: (0, 127, "1 to 127 reply bytes, 0 for none"),
    TYPE: (-(2**31), 2**31 - 1, "a 32-bit number"),
    U32: (0, 2**32 - 1, "a 32-bit unsigned number"),
    TIMEOUT: (0, 2**31 - 1, "a time-out, 0 or more (values above 16777215 are sent as 16777215)"),
}


def _args(*pairs):
    return tuple(pairs)


SIGNATURES = {
    "Calibrate": (c_double, _args(("index", c_int32, SLOT), ("channel", c_int32, I16),
                                  ("mode", c_int32, U8), ("value", c_double, REAL))),
    "ChkIoNetReset": (c_int32, _args(("index", c_int32, SLOT))),
    "DiagFunc0": (c_double, _args(("index", c_int32, SLOT), ("sensor_type", c_int32, I16),
                                  ("raw", c_int32, I16))),
    "DiagFunc1": (None, _args(("index", c_int32, SLOT), ("values", POINTER(c_int16), OUT))),
    "DiagFunc2": (c_int16, _args(("index", c_int32, SLOT), ("channel", c_int32, I16))),
    "DiagFunc3": (c_uint8, _args(("index", c_int32, SLOT), ("register", c_int32, I16))),
    "DiagFunc4": (None, _args(("index", c_int32, SLOT), ("register", c_int32, I16),
                              ("value", c_int32, U8))),
    "Diagnostic": (None, _args(("index", c_int32, SLOT), ("channel", c_int32, I16),
                               ("byte1", c_int32, U8), ("byte2", c_int32, U8),
                               ("reply_length", c_int32, LENGTH), ("buffer", POINTER(c_uint8), OUT))),
    "GetAllSensors": (None, _args(("index", c_int32, SLOT), ("values", POINTER(c_double), OUT))),
    "GetAmbientTemp": (c_double, _args(("index", c_int32, SLOT), ("group", c_int32, I16))),
    "GetBoardAdrs": (c_uint32, _args(("index", c_int32, SLOT))),
    "GetFWVersion": (c_int32, _args(("index", c_int32, SLOT))),
    "GetFaultFlags": (c_uint32, _args(("index", c_int32, SLOT))),
    "GetGageCal": (None, _args(("index", c_int32, SLOT), ("channel", c_int32, I16),
                               ("value", POINTER(c_double), OUT), ("word", POINTER(c_int16), OUT))),
    "GetIoNetVersion": (c_int32, _args(("index", c_int32, SLOT))),
    "GetProductID": (c_int32, _args(("index", c_int32, SLOT))),
    "GetSensorData": (c_double, _args(("index", c_int32, SLOT), ("channel", c_int32, I16))),
    "GetStatusFlags": (c_int32, _args(("index", c_int32, SLOT))),
    "InetAtoN": (c_uint32, _args(("text", c_char_p, TEXT))),
    "InetNtoA": (c_int32, _args(("buffer", c_char_p, OUT), ("address", c_uint32, U32))),
    "ResetBoard": (None, _args(("index", c_int32, SLOT))),
    "SetBoardAttr": (c_int32, _args(("index", c_uint32, U32), ("type", c_int32, TYPE),
                                    ("address", c_uint32, U32))),
    "SetCoefficients": (None, _args(("index", c_int32, SLOT), ("channel", c_int32, I16),
                                    ("c1", c_double, REAL), ("c2", c_double, REAL), ("c3", c_double, REAL))),
    "SetFailMode": (None, _args(("index", c_int32, SLOT), ("channel", c_int32, I16),
                                ("fail_on", c_int32, FLAG))),
    "SetFilter": (None, _args(("index", c_int32, SLOT), ("channel", c_int32, I16),
                              ("filter", c_int32, U8))),
    "SetGageCal": (None, _args(("index", c_int32, SLOT), ("channel", c_int32, I16),
                               ("value", c_double, REAL), ("word", c_int32, I16))),
    "SetGageSpan": (None, _args(("index", c_int32, SLOT), ("channel", c_int32, I16),
                                ("span", c_int32, I16))),
    "SetGageTare": (None, _args(("index", c_int32, SLOT), ("channel", c_int32, I16))),
    "SetGageZero": (None, _args(("index", c_int32, SLOT), ("channel", c_int32, I16))),
    "SetHiSpeedMode": (None, _args(("index", c_int32, SLOT))),
    "SetIoNetTimeout": (None, _args(("index", c_int32, SLOT), ("timeout", c_int32, TIMEOUT))),
    "SetLoPwrStandby": (None, _args(("index", c_int32, SLOT), ("on", c_int32, FLAG))),
    "SetReject50Hz": (None, _args(("index", c_int32, SLOT))),
    "SetSensorType": (None, _args(("index", c_int32, SLOT), ("channel", c_int32, I16),
                                  ("sensor_type", c_int32, I16))),
}

EXPORT_NAMES = tuple(sorted(SIGNATURES))


def apply_signatures(dll):
    """Sets the result and argument types of all 34 functions of `dll`."""
    for name, (restype, arguments) in SIGNATURES.items():
        function = getattr(dll, name)
        function.restype = restype
        function.argtypes = [ctype for _, ctype, _ in arguments]


def check_integer(value, name, kind):
    """`value` as a plain int within the range of `kind`, or TypeError / ValueError."""
    if isinstance(value, bool):
        raise TypeError(f"{name} must be an integer, not bool")
    try:
        value = operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an integer, not {type(value).__name__}") from None
    low, high, meaning = _RANGES[kind]
    if not low <= value <= high:
        raise ValueError(f"{name} must be {low} to {high} ({meaning}), not {value}")
    return value


def check_argument(value, name, kind):
    """Checks one argument of `kind` and returns it as ctypes should get it."""
    if kind == FLAG:
        if isinstance(value, bool):
            return int(value)
        try:
            return 1 if operator.index(value) else 0
        except TypeError:
            raise TypeError(f"{name} must be a bool, not {type(value).__name__}") from None
    if kind == REAL:
        if isinstance(value, bool) or not isinstance(value, numbers.Real):
            raise TypeError(f"{name} must be a number, not {type(value).__name__}")
        return float(value)
    return check_integer(value, name, kind)


def check_arguments(name, values, start=1, limits=None):
    """The checked values of export `name`'s arguments from position `start` on.

    Board calls start after the board index, which the board supplies.
    Buffers and text pass unchecked: the package makes them.  `limits`
    maps an argument name ("channel", "group", "sensor_type") to (count,
    why): the value must then also be 0 to count - 1.
    """
    _, arguments = SIGNATURES[name]
    if len(values) != len(arguments) - start:
        raise TypeError(f"{name} takes {len(arguments) - start} arguments here, not {len(values)}")
    checked = []
    for value, (argument, _, kind) in zip(values, arguments[start:]):
        if kind in (OUT, TEXT):
            checked.append(value)
            continue
        value = check_argument(value, argument, kind)
        if limits and argument in limits:
            count, why = limits[argument]
            if not 0 <= value < count:
                raise ValueError(f"{argument.replace('_', ' ')} {value} does not exist: {why}")
        checked.append(value)
    return checked
