// SetBoardAttr: the only way a board comes into the library.
#include "api/BoardMakers.h"
#include "api/BoardTable.h"
#include "board/FaultFlags.h"
#include "net/NetUtilities.h"
#include "pelmora.h"

using namespace pelmora;

namespace {
constexpr uint32_t ProbeIndex = 0xFFFFFFFFu;
constexpr int32_t ProbeType = 4;
}  // namespace

extern "C" int32_t PELMORA_CALL SetBoardAttr(uint32_t index, int32_t type, uint32_t address) {
    if (index == ProbeIndex) return type == ProbeType ? EchoProbe(address) : 0;
    if (index >= static_cast<uint32_t>(BoardTable::SlotCount)) return 0;

    BoardTable& table = TheBoardTable();
    const int slot = static_cast<int>(index);
    // Release the old board first, so the same card or socket can be opened again.
    table.DestroyBoardAt(slot);

    const BoardTypeInfo* info = FindBoardType(type);
    if (info == nullptr) return table.InstallNullBoard(slot, FaultFlags::Placeholder);

    std::unique_ptr<Board> board = MakeBoard(*info, address);
    if (!board) return table.InstallNullBoard(slot, FaultFlags::Placeholder);

    const uint32_t faults = board->FaultWord();
    if ((faults & (FaultFlags::OpenFault | FaultFlags::AttachFault)) == 0) {
        table.Install(slot, std::move(board));
        return 1;
    }
    board.reset();  // release whatever it did open before the placeholder goes in
    return table.InstallNullBoard(slot, faults);
}
