// SetBoardAttr's work: the only way a board comes into the library.  The
// row's kind says which transport carries the board's bytes; everything
// else that differs between types is data in the row.  Every board is
// built on the platform the library was loaded with, and its transport
// opens in its constructor.
#include "src/api/Factory.h"

#include "src/api/BoardTable.h"
#include "src/board/FaultFlags.h"
#include "src/board/NullTransport.h"
#include "src/bus/PciTransport.h"
#include "src/bus/PortTransport.h"
#include "src/net/IoNetTransport.h"

namespace pelmora {

namespace {

constexpr uint32_t AnyLocalAddress = 0;  // network boards bind to any local interface

using TransportPtr = platform::PlatformPtr<Transport>;

TransportPtr MakeTransport(platform::Platform& p, const BoardTypeInfo& row, BoardState& state, uint32_t address) {
    switch (row.kind) {
        case BoardKind::Port:
        case BoardKind::Alt: return platform::MakeOnPlatform<bus::PortTransport, Transport>(p, p, state, address);
        case BoardKind::Pci:
            return platform::MakeOnPlatform<bus::PciTransport, Transport>(p, p, state, row.typeCode, address);
        case BoardKind::IoNet:
            return platform::MakeOnPlatform<net::IoNetTransport, Transport>(p, p, state, row, address,
                                                                            AnyLocalAddress);
    }
    return TransportPtr(nullptr, platform::PlatformDeleter<Transport>{&p});
}

}  // namespace

BoardPtr MakeBoard(platform::Platform& host, const BoardTypeInfo& row, uint32_t address) {
    // Until its own transport is there, the board's bytes would go nowhere.
    BoardPtr board = AllocateBoard<Board>(host, row, address, host, TheNullTransport());
    if (!board) return board;
    TransportPtr link = MakeTransport(host, row, board->State(), address);
    if (!link) return BoardPtr(nullptr, platform::PlatformDeleter<Board>{&host});
    board->Own(std::move(link));
    return board;
}

int32_t AttachBoard(int slot, int32_t type, uint32_t address) {
    BoardTable& table = TheBoardTable();
    // Release the old board first, so the same card or socket can be opened again.
    table.DestroyBoardAt(slot);

    platform::Platform* host = table.LoadedPlatform();
    const BoardTypeInfo* row = FindBoardType(type);
    if (row == nullptr || host == nullptr) return table.InstallNullBoard(slot, FaultFlags::Placeholder);

    BoardPtr board = MakeBoard(*host, *row, address);
    if (!board) return table.InstallNullBoard(slot, FaultFlags::Placeholder);

    const uint32_t faults = board->FaultWord();
    if ((faults & (FaultFlags::OpenFault | FaultFlags::AttachFault)) == 0) {
        table.Install(slot, std::move(board));
        return 1;
    }
    board.reset();  // release whatever it did open before the placeholder goes in
    return table.InstallNullBoard(slot, faults);
}

}  // namespace pelmora
