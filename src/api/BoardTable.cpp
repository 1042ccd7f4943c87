#include "src/api/BoardTable.h"

#include "src/board/FaultFlags.h"
#include "src/board/NullBoard.h"
#include "src/platform/NeverDestroyed.h"

namespace pelmora {

Board* BoardTable::At(int64_t index) const {
    if (index < 0 || index >= SlotCount) return nullptr;
    return slots[static_cast<std::size_t>(index)].get();
}

void BoardTable::DestroyBoardAt(int index) { slots[static_cast<std::size_t>(index)].reset(); }

int32_t BoardTable::InstallNullBoard(int index, uint32_t faultWord) {
    BoardPtr& slot = slots[static_cast<std::size_t>(index)];
    slot.reset();
    if (host != nullptr) slot = AllocateBoard<NullBoard>(*host, faultWord);
    return 0;
}

void BoardTable::Install(int index, BoardPtr board) { slots[static_cast<std::size_t>(index)] = std::move(board); }

void BoardTable::Load(platform::Platform& p) {
    host = &p;
    for (int i = 0; i < SlotCount; ++i) InstallNullBoard(i, FaultFlags::Placeholder);
}

void BoardTable::Unload() {
    for (int i = 0; i < SlotCount; ++i) DestroyBoardAt(i);
    host = nullptr;
}

BoardTable& TheBoardTable() {
    // Built in place and never destroyed: at process exit the loader runs
    // the library's unload hook and the C++ static destructors in no fixed
    // order, and the hook must still find the table to release the boards.
    static platform::NeverDestroyed<BoardTable> table;
    return *table;
}

}  // namespace pelmora
