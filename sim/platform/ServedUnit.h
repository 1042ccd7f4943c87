// What the simulated platform asks of a unit of the bench: its answer to
// one request datagram, and what happens to that answer on its way back
// (dropped, or held back a while), as the unit's faults decide.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pelmora::sim {

struct ReplyFate {
    bool dropped = false;
    uint32_t delayMs = 0;
};

class ServedUnit {
public:
    virtual ~ServedUnit() = default;
    // The reply datagram, or nothing when the unit does not answer.
    virtual std::optional<std::vector<uint8_t>> Answer(std::span<const uint8_t> request, ReplyFate& fate) = 0;
};

// Finds the unit the bench has at an address (host byte order).
class UnitDirectory {
public:
    virtual ~UnitDirectory() = default;
    virtual ServedUnit* UnitAt(uint32_t address) = 0;
};

}  // namespace pelmora::sim
