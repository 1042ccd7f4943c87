// PCI boards (types 320 to 323): discovery and registration by construction.
#include "api/BoardAllocation.h"
#include "api/BoardMakers.h"
#include "bus/PciBoard.h"

namespace pelmora {

std::unique_ptr<Board> MakePciBoard(const BoardTypeInfo& type, uint32_t address) {
    return AllocateBoard<bus::PciBoard>(type, address);
}

}  // namespace pelmora
