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
    readable_groups: int = 0  # bit g set: the ambient temperature of group g can be read

    @property
    def groups(self):
        """Groups of eight channels (each has its ambient temperature)."""
        return self.channels // 8

    def reads_ambient(self, group):
        """Whether `GetAmbientTemp` of `group` reads the board: on a 211 the
        command bytes of groups 2 and 3 are its standby commands, so nothing
        is sent for them and 0.0 comes back."""
        return 0 <= group < self.groups and bool(self.readable_groups >> group & 1)


#: Every type code that `SetBoardAttr` accepts (the table of pelmora_info.h).
BOARD_TYPES = {code: BoardType(code, BoardKind[kind], channels, groups)
               for code, kind, channels, _, groups in _info.BOARD_TYPES}
