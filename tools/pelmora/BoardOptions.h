// The options that name a board: --type, --address, --slot; parsed and
// checked against the type list, with the messages a user needs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/pelmora/Options.h"
#include "src/board/BoardTypes.h"

namespace pelmora::tool {

struct BoardChoice {
    const BoardTypeInfo* type = nullptr;
    uint32_t address = 0;
    int32_t slot = 0;
};

// Declares --type, --address and --slot in the group "board".
void AddBoardOptions(Options& options);

// Fills `choice` or sets `error`.
bool ParseBoardChoice(const Options& options, BoardChoice& choice, std::string& error);

// Attaches the board with SetBoardAttr and returns its result (1: attached).
int32_t Attach(const BoardChoice& choice);
// Puts the placeholder back in `slot` (SetBoardAttr(slot, 0, 0)).
void Detach(int32_t slot);
// "type T at A did not attach (SetBoardAttr gave R); fault flags ..." (a
// PCI scan that found no card says so) with the advice for each fault flag
// of the slot, and the slots of this process that hold what it needed.
std::string AttachFailureText(const BoardChoice& choice, int32_t result);
// "  (not another program: slot 0 of this one holds that I/O range)" for
// an attach refused because of other slots of this process; else empty.
std::string HolderText(int32_t slot, const BoardTypeInfo& type, uint32_t address);

// The type list, one line per type, for help texts.
std::string TypeListText();

}  // namespace pelmora::tool
