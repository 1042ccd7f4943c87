// The placeholder that fills a slot without a working board.  It touches no
// hardware; its fault word tells why no board is there.
#pragma once

#include "src/board/Board.h"

namespace pelmora {

class NullBoard final : public Board {
public:
    explicit NullBoard(uint32_t faultWord);
    void SleepMs(uint32_t) override {}
    double Now() override { return 0.0; }
};

}  // namespace pelmora
