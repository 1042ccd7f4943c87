// IoNet boards bind their socket to any local interface.
#include "api/BoardAllocation.h"
#include "api/BoardMakers.h"
#include "net/UdpIoNetBoard.h"

namespace pelmora {

namespace {
constexpr uint32_t AnyLocalAddress = 0;
}

std::unique_ptr<Board> MakeIoNetBoard(const BoardTypeInfo& type, uint32_t address) {
    return AllocateBoard<UdpIoNetBoard>(type, address, AnyLocalAddress);
}

}  // namespace pelmora
