// What a simulated unit does with one datagram it receives, as its faults
// decide it: answer (perhaps late), run the request but lose the reply, or
// not take the datagram at all; and whether the unit restarts (its modules
// reset, the next ResetCheck answers 1) before it looks at the datagram.
// A bench's fault schedule, a test's knobs on a unit server and a served
// unit's answer all speak in these terms.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/ionet/UnitBus.h"
#include "sim/ionet/UnitProcessor.h"

namespace pelmora::sim {

struct UnitAction {
    // Ordered from the most to the least that goes back.
    enum class Reply : uint8_t {
        Answer,  // run the request and send the reply
        Drop,    // run the request; the reply is lost
        Silent,  // the unit takes no notice of the datagram
    };
    Reply reply = Reply::Answer;
    uint32_t delayMs = 0;  // before an answer is sent
    bool restart = false;  // before anything else
};

// What became of one datagram sent to a unit.
struct UnitAnswer {
    bool known = false;                         // a unit has the address
    std::optional<std::vector<uint8_t>> reply;  // none: nothing goes back
    uint32_t delayMs = 0;                       // how long before the reply goes
};

// Runs `request` on the unit's processor as `action` says: restarts the
// unit first if told, and keeps the reply only for an answer.
UnitAnswer RunAsDecided(const UnitAction& action, UnitBus& bus, UnitProcessor& processor,
                        std::span<const uint8_t> request);

}  // namespace pelmora::sim
