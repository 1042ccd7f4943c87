// Builds the board object of a listed type; nullptr when memory ran out.
// The board has opened (or failed to open) its transport when this returns.
#pragma once

#include <cstdint>
#include <memory>

#include "board/Board.h"
#include "board/BoardTypes.h"

namespace pelmora {

std::unique_ptr<Board> MakeBoard(const BoardTypeInfo& type, uint32_t address);

// One maker per kind, each in a file of its own next to the factory.
std::unique_ptr<Board> MakePortBoard(const BoardTypeInfo& type, uint32_t address);
std::unique_ptr<Board> MakePciBoard(const BoardTypeInfo& type, uint32_t address);
std::unique_ptr<Board> MakeAltBoard(const BoardTypeInfo& type, uint32_t address);
std::unique_ptr<Board> MakeIoNetBoard(const BoardTypeInfo& type, uint32_t address);

}  // namespace pelmora
