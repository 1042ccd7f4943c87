// Alternate-command-set boards (types 540 to 543): opened and registered by
// construction, as the port boards.
#include "api/BoardAllocation.h"
#include "api/BoardMakers.h"
#include "bus/AltBoard.h"

namespace pelmora {

std::unique_ptr<Board> MakeAltBoard(const BoardTypeInfo& type, uint32_t address) {
    return AllocateBoard<bus::AltBoard>(type, address);
}

}  // namespace pelmora
