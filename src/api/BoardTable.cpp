#include "api/BoardTable.h"

#include <new>

#include "api/BoardAllocation.h"
#include "board/FaultFlags.h"
#include "board/NullBoard.h"

namespace pelmora {

Board* BoardTable::At(int64_t index) const {
    if (index < 0 || index >= SlotCount) return nullptr;
    return slots[static_cast<std::size_t>(index)].get();
}

void BoardTable::DestroyBoardAt(int index) { slots[static_cast<std::size_t>(index)].reset(); }

int32_t BoardTable::InstallNullBoard(int index, uint32_t faultWord) {
    slots[static_cast<std::size_t>(index)] = AllocateBoard<NullBoard>(faultWord);
    return 0;
}

void BoardTable::Install(int index, std::unique_ptr<Board> board) {
    slots[static_cast<std::size_t>(index)] = std::move(board);
}

void BoardTable::Load() {
    for (int i = 0; i < SlotCount; ++i) InstallNullBoard(i, FaultFlags::Placeholder);
}

void BoardTable::Unload() {
    for (int i = 0; i < SlotCount; ++i) DestroyBoardAt(i);
}

BoardTable& TheBoardTable() {
    // Built in place and never destroyed: at process exit the loader runs
    // the library's unload hook and the C++ static destructors in no fixed
    // order, and the hook must still find the table to release the boards.
    alignas(BoardTable) static unsigned char storage[sizeof(BoardTable)];
    static BoardTable* const table = ::new (static_cast<void*>(storage)) BoardTable();
    return *table;
}

}  // namespace pelmora
