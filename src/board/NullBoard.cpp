#include "src/board/NullBoard.h"

namespace pelmora {

NullBoard::NullBoard(uint32_t faultWord) : Board(0, 0, 0, NullSensorCodes, NullOpcodes, 1) {
    faultFlags = faultWord;
}

}  // namespace pelmora
