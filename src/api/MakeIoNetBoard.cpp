// Interim: the IoNet kind's transport is not built yet, so a board of this
// kind cannot be made and the attach fails as for lack of memory.
#include "api/BoardMakers.h"

namespace pelmora {

std::unique_ptr<Board> MakeIoNetBoard(const BoardTypeInfo&, uint32_t) { return nullptr; }

}  // namespace pelmora
