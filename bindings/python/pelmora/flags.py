"""Fault word, status word and echo-probe codes as Python enums.

The texts of the fault and status bits are those of pelmora_info.h (the
tool prints the same), so that an exception can say what to do.
"""

import enum

from . import _info

__all__ = ["FaultFlags", "StatusFlags", "ProbeResult", "RAISING_FAULTS", "describe_faults"]


class FaultFlags(enum.IntFlag):
    """Bits of a board's fault word (`GetFaultFlags`).

    `REPLY`, `COMMAND`, `RESET` and `NET` are set by a transfer or a reset
    that failed and stay set until `Board.reset()`; `OPEN` and `ATTACH` tell
    why an attach failed; `NO_BOARD` marks an empty slot (its word is 0x58).
    """

    REPLY = 0x01
    COMMAND = 0x02
    RESET = 0x04
    OPEN = 0x08
    ATTACH = 0x10
    NO_BOARD = 0x40
    NET = 0x80

    @property
    def meaning(self):
        """What the bits mean, one sentence per bit."""
        return " ".join(_FAULT_TEXT[bit][0] for bit in _bits(self, _FAULT_TEXT))

    @property
    def advice(self):
        """What to do about the bits, one sentence per bit."""
        return " ".join(_FAULT_TEXT[bit][1] for bit in _bits(self, _FAULT_TEXT))


#: The bits after which a board's values mean nothing: a `Board` raises
#: `BoardFault` (or warns) while any of them is set.
RAISING_FAULTS = FaultFlags.REPLY | FaultFlags.COMMAND | FaultFlags.RESET | FaultFlags.NET

def _sentence(text):
    return text[:1].upper() + text[1:] + "."


# The texts are those of pelmora_info.h, which the tool prints too.
_FAULT_TEXT = {FaultFlags(mask): (f"{FaultFlags(mask).name}: {meaning}.", _sentence(advice))
               for mask, _, meaning, advice in _info.FAULT_BITS}


def describe_faults(word):
    """A dict of each documented bit set in `word` to its (meaning, advice) texts."""
    return {bit: _FAULT_TEXT[bit] for bit in _bits(FaultFlags(word), _FAULT_TEXT)}


class StatusFlags(enum.IntFlag):
    """Bits of `GetStatusFlags`: the board's status byte and the modes set since the last reset.

    Port and alternate boards report only bits 0x10 to 0x80 of the byte; a
    network unit of two modules reports the OR of both modules' bytes.
    """

    BIT0 = 0x01
    BIT1 = 0x02
    BIT2 = 0x04
    BIT3 = 0x08
    RESET_IN_PROGRESS = 0x10
    BIT5 = 0x20
    REPLY_WAITING = 0x40
    READY = 0x80
    HI_SPEED = 0x0200
    LOW_POWER = 0x0400
    REJECT_50HZ = 0x0800

    @property
    def meaning(self):
        """What the bits mean, one sentence per bit."""
        return " ".join(_STATUS_TEXT[bit] for bit in _bits(self, _STATUS_TEXT))


_STATUS_TEXT = {StatusFlags(mask): f"{StatusFlags(mask).name}: {meaning}." for mask, _, meaning in _info.STATUS_BITS}


class ProbeResult(enum.IntEnum):
    """Result codes of the echo probe (`pelmora.probe`); 0 means the host answered."""

    ANSWERED = 0
    SOCKET_LAYER_FAILED = 2
    NO_RAW_SOCKET = 3
    SOCKET_OPTION_FAILED = 4
    SEND_FAILED = 5
    NO_REPLY = 6

    @property
    def meaning(self):
        """The documented meaning of the code."""
        return _PROBE_TEXT[self]


_PROBE_TEXT = {
    ProbeResult.ANSWERED: "an echo reply carrying this process's identifier came back: the host answered",
    ProbeResult.SOCKET_LAYER_FAILED: "starting the socket layer failed",
    ProbeResult.NO_RAW_SOCKET: "a raw ICMP socket could not be created (on Linux that needs root or CAP_NET_RAW)",
    ProbeResult.SOCKET_OPTION_FAILED: "setting the send or receive time-out on the socket failed",
    ProbeResult.SEND_FAILED: "sending the echo request failed or sent fewer than 40 bytes",
    ProbeResult.NO_REPLY: "nothing answered within 500 ms, the host is unreachable, "
                          "or the first packet received was not a matching echo reply",
}


def _bits(flags, documented):
    return [bit for bit in documented if flags & bit]
