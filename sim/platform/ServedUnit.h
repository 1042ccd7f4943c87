// What the simulated platform asks of a unit of the bench: its answer to
// one request datagram, as the unit's faults decide it (no reply, or one
// held back a while).
#pragma once

#include <cstdint>
#include <span>

#include "sim/ionet/UnitAction.h"

namespace pelmora::sim {

class ServedUnit {
public:
    virtual ~ServedUnit() = default;
    virtual UnitAnswer Answer(std::span<const uint8_t> request) = 0;
};

// Finds the unit the bench has at an address (host byte order).
class UnitDirectory {
public:
    virtual ~UnitDirectory() = default;
    virtual ServedUnit* UnitAt(uint32_t address) = 0;
};

}  // namespace pelmora::sim
