// How each board type is reached on the bench, as the boards themselves
// come: on two I/O ports (the standard or the alternate command set), as a
// PCI card, or as a network unit.  The bench's own list, like the
// firmware's tables.
#pragma once

#include <cstdint>
#include <optional>

namespace pelmora::sim {

enum class BenchKind : uint8_t { Port, Alternate, Pci, Unit };

// The kind of a type code, or nothing for a code no board has.
std::optional<BenchKind> KindOfType(int16_t type);

// "port board", "alternate-set board", "PCI card", "network unit".
const char* KindName(BenchKind kind);

// Channels of a type (all modules of a unit together), 0 for no board.
int ChannelsOfType(int16_t type);
// Board modules of a type: 2 on a 431, 1 elsewhere.
int ModulesOfType(int16_t type);
// Groups of eight channels whose ambient temperature can be read, counted
// from group 0 over all modules: every group but groups 2 and 3 of type
// 211, whose command bytes are that board's standby commands.
int AmbientGroupsOfType(int16_t type);

}  // namespace pelmora::sim
