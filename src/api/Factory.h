// Composing a board from its type's row: the board (state and command set)
// and the transport of the row's kind, on the platform the library was
// loaded with.
#pragma once

#include <cstdint>

#include "src/api/BoardAllocation.h"
#include "src/board/BoardTypes.h"
#include "src/platform/Platform.h"

namespace pelmora {

// The board of `row` at `address`, its transport open (its fault word tells
// how that went); empty when memory ran out.
BoardPtr MakeBoard(platform::Platform& host, const BoardTypeInfo& row, uint32_t address);

// SetBoardAttr for a board slot: attaches a board of `type` at `address`
// into `slot` (0..15), or a placeholder telling why not.  1 when a
// board is attached.
int32_t AttachBoard(int slot, int32_t type, uint32_t address);

}  // namespace pelmora
