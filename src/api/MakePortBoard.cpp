// Port boards (types 210 to 214): opened and registered by construction.
#include "api/BoardAllocation.h"
#include "api/BoardMakers.h"
#include "bus/PortBoard.h"

namespace pelmora {

std::unique_ptr<Board> MakePortBoard(const BoardTypeInfo& type, uint32_t address) {
    return AllocateBoard<bus::PortBoard>(type, address);
}

}  // namespace pelmora
