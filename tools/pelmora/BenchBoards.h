// The boards and units of a simulated bench as a program attaches them,
// one slot each in the bench's order (boards, then units): the type, the
// address SetBoardAttr gets, what the board is, and what the simulator
// holds for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pelmora/SimulatedBench.h"

namespace pelmora::tool {

struct AttachableBoard {
    int16_t type;
    uint32_t address;                          // what SetBoardAttr gets
    std::string what;                          // "port board", "PCI card, found by scanning", ...
    const sim::FirmwareConfig* firmware;       // what the simulator holds
    std::vector<sim::BoardFirmware*> modules;  // channels 8 m.. on module m of a unit
    std::string problem;                       // why it could not be placed
};

// A PCI card that is the only one of its type is attached with address 0,
// found by scanning, as an application would; of several, each at its
// place.  A unit that is not served has its problem.
std::vector<AttachableBoard> AttachableBoards(SimulatedBench& bench);

}  // namespace pelmora::tool
