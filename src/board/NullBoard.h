// The placeholder that fills a slot without a working board: the common
// command set over the null transport.  It touches no hardware; its fault
// word tells why no board is there.
#pragma once

#include "src/board/Board.h"

namespace pelmora {

class NullBoard final : public Board {
public:
    explicit NullBoard(uint32_t faultWord);
};

}  // namespace pelmora
