// Where the PCI cards of a bench get their I/O ranges.  A card takes
// three: status (32 ports) at its base, bridge (128) at base + 0x100 and
// mailbox (256) at base + 0x200, so 0x300 ports from a base that is a
// multiple of 0x400.  Bases are handed out from 0xE000 upward, then from
// 0xDC00 downward to 0x1000, passing over any base whose ports a port
// board holds (the PCI BIOS does the same with the ports it finds taken).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/bench/BenchConfig.h"

namespace pelmora::sim {

inline constexpr uint32_t PciBridgeOffset = 0x100;
inline constexpr uint32_t PciMailboxOffset = 0x200;
inline constexpr uint32_t PciPortsTaken = 0x300;

// Sets ioBase of every PCI card (cards that have one already keep it);
// returns the index of the first card no base was left for.
std::optional<std::size_t> PlanIoRanges(std::vector<BoardConfig>& boards);

}  // namespace pelmora::sim
