"""The exceptions and the warning of the package."""

from .flags import FaultFlags, describe_faults

__all__ = ["PelmoraError", "LibraryNotFound", "AttachError", "BoardFault", "BoardFaultWarning"]


class PelmoraError(Exception):
    """Base class of the package's exceptions."""


class LibraryNotFound(PelmoraError, OSError):
    """No library file could be loaded.

    `places` lists every place that was tried, in order, as
    ``(place, reason)`` pairs; the message shows them all.  `package` is
    the Debian package that installs the library (None on Windows); the
    message ends by naming it.
    """

    def __init__(self, what, places, package=None):
        self.places = list(places)
        self.package = package
        lines = [f"{what} could not be loaded; looked in:"]
        lines += [f"  - {place}: {reason}" for place, reason in self.places]
        if package:
            lines.append(f"On Debian, the package {package} installs it (apt install {package}, or its .deb "
                         f"from a build's packages/ folder).")
        super().__init__("\n".join(lines))


def _fault_lines(word):
    return [f"  {meaning} {advice}" for meaning, advice in describe_faults(word).values()]


class AttachError(PelmoraError):
    """`SetBoardAttr` refused the board: `faults` tells why (the failed board's fault word)."""

    def __init__(self, slot, board_type, address, faults):
        self.slot = slot
        self.board_type = board_type
        self.address = address
        self.faults = FaultFlags(faults)
        self.meaning = self.faults.meaning
        lines = [f"slot {slot}: type {board_type} at address 0x{address:X} did not attach "
                 f"(fault flags 0x{int(faults):02X})"] + _fault_lines(faults)
        super().__init__("\n".join(lines))


class BoardFault(PelmoraError):
    """A call left fault bits set that make the board's values meaningless.

    `faults` is the whole fault word after the call, `new` the bits this
    call set, and `advice` maps each bit of the word to what to do about it.
    The bits stay set (and every call raises) until `Board.reset()` clears them.
    """

    def __init__(self, slot, call, faults, new):
        self.slot = slot
        self.call = call
        self.faults = FaultFlags(faults)
        self.new = FaultFlags(new)
        self.advice = {bit: advice for bit, (_, advice) in describe_faults(faults).items()}
        newly = f"set by this call: 0x{int(new):02X}" if new else "set before this call"
        lines = [f"slot {slot}: {call} left fault flags 0x{int(faults):02X} ({newly})"] + _fault_lines(faults)
        super().__init__("\n".join(lines))


class BoardFaultWarning(UserWarning):
    """Issued instead of `BoardFault` on a board with ``on_fault="warn"``; `fault` holds the details."""

    def __init__(self, fault):
        self.fault = fault
        super().__init__(str(fault))
