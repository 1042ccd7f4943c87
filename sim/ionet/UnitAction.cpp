/*
 * Applies one fault decision to one datagram, with the restart first so that the request already
 * meets a freshly reset unit.
 */
#include "sim/ionet/UnitAction.h"

namespace pelmora::sim {

UnitAnswer RunAsDecided(const UnitAction& action, UnitBus& bus, UnitProcessor& processor,
                        std::span<const uint8_t> request) {
    if (action.restart) {
        bus.PowerCycle();
        processor.Restart();
    }
    UnitAnswer answer{true, std::nullopt, action.delayMs};
    if (action.reply == UnitAction::Reply::Silent) return answer;
    // A dropped reply still leaves the chain's effects on the bus.
    std::optional<std::vector<uint8_t>> reply = processor.Run(request);
    if (action.reply == UnitAction::Reply::Answer) answer.reply = std::move(reply);
    return answer;
}

}  // namespace pelmora::sim
