// What this process holds in the library's board slots, as the tool
// attached it: so that an attach refused because another slot of this
// same process already holds the I/O range (or the PCI card) names that
// slot instead of leaving the user to look for another program.
#pragma once

#include <cstdint>
#include <vector>

#include "src/board/BoardTypes.h"

namespace pelmora::tool {

// Notes that `slot` now holds a board of `type` found at `address`
// (GetBoardAdrs), or holds none when `type` is nullptr.
void NoteSlot(int32_t slot, const BoardTypeInfo* type, uint32_t address);

// The other slots of this process whose boards hold what an attach of
// `type` at `address` (as SetBoardAttr got it; PCI 0: a scan) needs: an
// overlapping port range, the card at that bus and slot, or, for a scan,
// the cards of that type.
std::vector<int32_t> SlotsHolding(int32_t slot, const BoardTypeInfo& type, uint32_t address);

}  // namespace pelmora::tool
