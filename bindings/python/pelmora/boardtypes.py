"""The board types the library knows: kind, channel count and groups of eight."""

import enum
from typing import NamedTuple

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


def _types(kind, channels_by_code):
    return {code: BoardType(code, kind, channels) for code, channels in channels_by_code.items()}


#: Every type code that `SetBoardAttr` accepts.
BOARD_TYPES = {
    **_types(BoardKind.PORT, {210: 8, 211: 32, 212: 8, 213: 16, 214: 8}),
    **_types(BoardKind.PCI, {320: 8, 321: 16, 322: 8, 323: 16}),
    **_types(BoardKind.NETWORK, {430: 8, 431: 16}),
    **_types(BoardKind.ALTERNATE, {540: 8, 541: 16, 542: 16, 543: 8}),
}
