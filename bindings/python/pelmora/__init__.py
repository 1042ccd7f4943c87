"""pelmora: Python access to the Pelmora analog-input board library.

A thin layer over the library's 34 exported functions through ctypes::

    import pelmora

    lib = pelmora.Library()                      # or Library(simulated=True)
    with lib.attach(0, 431, "127.0.0.2") as board:
        print(board.read_all())

`Library` finds and loads the library file; `Library.attach` gives a
`Board` whose methods are one call of an export each, with faults raised as
`BoardFault` and calls on one board serialised by a lock of its slot.  See
docs/python.md of the Pelmora sources.
"""

from .board import ON_FAULT_MODES, Board, Gage
from .boardtypes import BOARD_TYPES, BoardKind, BoardType
from .errors import AttachError, BoardFault, BoardFaultWarning, LibraryNotFound, PelmoraError
from .flags import RAISING_FAULTS, FaultFlags, ProbeResult, StatusFlags, describe_faults
from .library import SLOTS, Library, PciCard, convert, diagnostics, inet_aton, inet_ntoa, probe

__version__ = "1.0.0"

__all__ = [
    "Library", "Board", "Gage", "ON_FAULT_MODES", "SLOTS", "PciCard",
    "BOARD_TYPES", "BoardKind", "BoardType",
    "PelmoraError", "LibraryNotFound", "AttachError", "BoardFault", "BoardFaultWarning",
    "FaultFlags", "StatusFlags", "ProbeResult", "RAISING_FAULTS", "describe_faults",
    "convert", "probe", "inet_aton", "inet_ntoa", "diagnostics",
]
