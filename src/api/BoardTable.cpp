#include "api/BoardTable.h"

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
    static BoardTable table;
    return table;
}

}  // namespace pelmora
