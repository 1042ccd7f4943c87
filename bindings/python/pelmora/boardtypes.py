"""The board types the library knows: kind, channel count and groups of eight."""

import enum
from typing import NamedTuple

from . import _info

__all__ = ["BoardKind", "BoardType", "BOARD_TYPES"]


class BoardKind(enum.Enum):
    """How a board is reached, and so what its `address` means."""

    PORT = "port board"                          # I/O port base
    PCI = "PCI card"                             # bus << 16 | slot, 0 = first found by scanning
    NETWORK = "network unit"                     # IPv4 address of the unit
    ALTERNATE = "port board, alternate command set"  # I/O port base


class BoardType(NamedTuple):
    """One board type code with its kind and its channels."""

    code: int
    kind: BoardKind
    channels: int

    @property
    def groups(self):
        """Groups of eight channels (each has its ambient temperature)."""
        return self.channels // 8


#: Every type code that `SetBoardAttr` accepts (the table of pelmora_info.h).
BOARD_TYPES = {code: BoardType(code, BoardKind[kind], channels) for code, kind, channels, _ in _info.BOARD_TYPES}
