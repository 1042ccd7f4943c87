// The options that name a board: --type, --address, --slot; parsed and
// checked against the type list, with the messages a user needs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Options.h"
#include "board/BoardTypes.h"

namespace pelmora::tool {

struct BoardChoice {
    const BoardTypeInfo* type = nullptr;
    uint32_t address = 0;
    int32_t slot = 0;
};

// Fills `choice` or sets `error`.
bool ParseBoardChoice(const Options& options, BoardChoice& choice, std::string& error);

// Attaches the board with SetBoardAttr; on failure prints why and returns false.
bool AttachBoard(const BoardChoice& choice);

// The type list, one line per type, for help texts.
std::string TypeListText();

}  // namespace pelmora::tool
