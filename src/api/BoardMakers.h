// Builds the board object of a listed type; nullptr when memory ran out.
// The board has opened (or failed to open) its transport when this returns.
#pragma once

#include <cstdint>
#include <memory>

#include "board/Board.h"
#include "board/BoardTypes.h"

namespace pelmora {

std::unique_ptr<Board> MakeBoard(const BoardTypeInfo& type, uint32_t address);

}  // namespace pelmora
