// What every exported function does before and after its board operation:
// find the slot's board and convert the 32-bit arguments.
#pragma once

#include <cstdint>

#include "src/api/BoardTable.h"
#include "src/board/FaultFlags.h"
#include "src/board/NullBoard.h"

namespace pelmora {

// Channel, group, register and sensor-type arguments: low 16 bits, signed.
inline int16_t Lo16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFFu)); }
// Byte arguments: low 8 bits.
inline uint8_t Lo8(int32_t v) { return static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFFu); }
// Flags: any nonzero value means on.
inline bool Flag(int32_t v) { return v != 0; }

// Runs `op` on the board of slot `index`.  An index outside 0..15, or a slot
// left empty by lack of memory, answers as a fresh placeholder carrying 0x58
// would, and nothing persists: the stand-in is discarded after the call.
template <class Op>
decltype(auto) WithBoard(int32_t index, Op&& op) {
    if (Board* board = TheBoardTable().At(index)) return op(*board);
    NullBoard standIn(FaultFlags::Placeholder);
    return op(static_cast<Board&>(standIn));
}

}  // namespace pelmora
