// The process's 16 board slots.  From load to unload every slot holds a
// board (a working one or a placeholder), except a slot whose placeholder
// could not be allocated for lack of memory.  The table also holds the
// platform the library was loaded with: every board is built on it.
#pragma once

#include <array>
#include <cstdint>

#include "src/api/BoardAllocation.h"
#include "pelmora.h"
#include "src/board/Board.h"
#include "src/platform/Platform.h"

namespace pelmora {

class BoardTable {
public:
    static constexpr int SlotCount = PELMORA_SLOT_COUNT;

    // The board of slot `index`, or nullptr for an index outside 0..15 or an
    // empty slot.
    Board* At(int64_t index) const;

    // Destroys the slot's board, releasing what it opened.
    void DestroyBoardAt(int index);
    // Puts a placeholder carrying `faultWord` into the slot (the slot stays
    // empty if it cannot be allocated).  Returns 0, SetBoardAttr's failure.
    int32_t InstallNullBoard(int index, uint32_t faultWord);
    void Install(int index, BoardPtr board);

    // Library load: a placeholder carrying 0x58 in every slot, in slot order.
    void Load(platform::Platform& platform);
    // Library unload: every board destroyed, in slot order.
    void Unload();
    // The platform of the load in force; nullptr before load and after unload.
    platform::Platform* LoadedPlatform() const { return host; }

private:
    platform::Platform* host = nullptr;
    std::array<BoardPtr, SlotCount> slots;
};

BoardTable& TheBoardTable();

}  // namespace pelmora
