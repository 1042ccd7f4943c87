// The processor of a simulated IoNet unit: runs the chain of one request
// against the unit's bus and builds the reply datagram.
//
// Time on the unit is counted in ticks of 10 microseconds:
// - SetTimeout sets how long a WaitPort holds the chain (default 10000
//   ticks, 100 ms, well inside the library's 0.2 s reply wait).  A WaitPort
//   whose condition does not come true in that time abandons the request:
//   the unit answers nothing.
// - The preamble's operand is the whole chain's time budget (the library
//   sends 30000 ticks, 300 ms); a chain that runs longer is abandoned too.
// ResetCheck answers 1 once after each simulated restart, 0 otherwise.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/ionet/RequestChain.h"
#include "sim/ionet/UnitBus.h"

namespace pelmora::sim {

class UnitProcessor {
public:
    static constexpr uint32_t DefaultTimeoutTicks = 10000;
    static constexpr std::chrono::microseconds Tick{10};

    UnitProcessor(UnitBus& unitBus, uint16_t unitVersion) : bus(unitBus), version(unitVersion) {}

    // The reply, or nothing when the unit does not answer this request.
    std::optional<std::vector<uint8_t>> Run(std::span<const uint8_t> request);

    // A power cycle: the time limit goes back to its default and the next
    // ResetCheck reports the restart.
    void Restart();
    uint32_t TimeoutTicks() const { return timeoutTicks; }
    uint16_t Version() const { return version; }

private:
    using Clock = std::chrono::steady_clock;
    bool Execute(const RequestChain& chain, std::vector<uint8_t>& reply);
    bool WaitFor(uint16_t port, uint8_t mask, Clock::time_point chainDeadline);

    UnitBus& bus;
    uint16_t version;
    uint32_t timeoutTicks = DefaultTimeoutTicks;
    bool restarted = false;
};

}  // namespace pelmora::sim
