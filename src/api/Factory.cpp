// SetBoardAttr: the only way a board comes into the library.  The type
// code's kind says which class to build; every board is built on the
// platform the library was loaded with and opens its transport in its
// constructor.
#include "src/api/BoardAllocation.h"
#include "src/api/BoardTable.h"
#include "src/board/BoardTypes.h"
#include "src/board/FaultFlags.h"
#include "src/bus/AltBoard.h"
#include "src/bus/PciBoard.h"
#include "src/bus/PortBoard.h"
#include "src/net/IoNetBoard.h"
#include "src/net/NetUtilities.h"
#include "pelmora.h"

using namespace pelmora;

namespace {

constexpr int32_t ProbeType = 4;
constexpr uint32_t AnyLocalAddress = 0;  // network boards bind to any local interface

// The board of a listed type; empty when memory ran out.
BoardPtr MakeBoard(platform::Platform& p, const BoardTypeInfo& type, uint32_t address) {
    switch (type.kind) {
        case BoardKind::Port: return AllocateBoard<bus::PortBoard>(p, p, type, address);
        case BoardKind::Pci: return AllocateBoard<bus::PciBoard>(p, p, type, address);
        case BoardKind::Alt: return AllocateBoard<bus::AltBoard>(p, p, type, address);
        case BoardKind::IoNet: return AllocateBoard<IoNetBoard>(p, p, type, address, AnyLocalAddress);
    }
    return BoardPtr(nullptr, BoardDeleter{&p});
}

}  // namespace

extern "C" int32_t PELMORA_CALL SetBoardAttr(uint32_t index, int32_t type, uint32_t address) {
    BoardTable& table = TheBoardTable();
    platform::Platform* host = table.LoadedPlatform();
    if (index == PELMORA_PROBE_INDEX) {
        if (type != ProbeType) return 0;
        return host != nullptr ? EchoProbe(*host, address) : ProbeLayerFailed;
    }
    if (index >= static_cast<uint32_t>(BoardTable::SlotCount)) return 0;

    const int slot = static_cast<int>(index);
    // Release the old board first, so the same card or socket can be opened again.
    table.DestroyBoardAt(slot);

    const BoardTypeInfo* info = FindBoardType(type);
    if (info == nullptr || host == nullptr) return table.InstallNullBoard(slot, FaultFlags::Placeholder);

    BoardPtr board = MakeBoard(*host, *info, address);
    if (!board) return table.InstallNullBoard(slot, FaultFlags::Placeholder);

    const uint32_t faults = board->FaultWord();
    if ((faults & (FaultFlags::OpenFault | FaultFlags::AttachFault)) == 0) {
        table.Install(slot, std::move(board));
        return 1;
    }
    board.reset();  // release whatever it did open before the placeholder goes in
    return table.InstallNullBoard(slot, faults);
}
