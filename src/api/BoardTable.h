// The process's 16 board slots.  From load to unload every slot holds a
// board (a working one or a placeholder), except a slot whose placeholder
// could not be allocated for lack of memory.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "board/Board.h"

namespace pelmora {

class BoardTable {
public:
    static constexpr int SlotCount = 16;

    // The board of slot `index`, or nullptr for an index outside 0..15 or an
    // empty slot.
    Board* At(int64_t index) const;

    // Destroys the slot's board, releasing what it opened.
    void DestroyBoardAt(int index);
    // Puts a placeholder carrying `faultWord` into the slot (the slot stays
    // empty if it cannot be allocated).  Returns 0, SetBoardAttr's failure.
    int32_t InstallNullBoard(int index, uint32_t faultWord);
    void Install(int index, std::unique_ptr<Board> board);

    // Library load: a placeholder carrying 0x58 in every slot, in slot order.
    void Load();
    // Library unload: every board destroyed, in slot order.
    void Unload();

private:
    std::array<std::unique_ptr<Board>, SlotCount> slots;
};

BoardTable& TheBoardTable();

}  // namespace pelmora
