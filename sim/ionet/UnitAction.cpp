#include "sim/ionet/UnitAction.h"

#include <algorithm>

namespace pelmora::sim {

UnitAction Combined(const UnitAction& a, const UnitAction& b) {
    return UnitAction{std::max(a.reply, b.reply), a.delayMs + b.delayMs, a.restart || b.restart};
}

UnitAnswer RunAsDecided(const UnitAction& action, UnitBus& bus, UnitProcessor& processor,
                        std::span<const uint8_t> request) {
    if (action.restart) {
        bus.PowerCycle();
        processor.Restart();
    }
    UnitAnswer answer{true, std::nullopt, action.delayMs};
    if (action.reply == UnitAction::Reply::Silent) return answer;
    std::optional<std::vector<uint8_t>> reply = processor.Run(request);
    if (action.reply == UnitAction::Reply::Answer) answer.reply = std::move(reply);
    return answer;
}

}  // namespace pelmora::sim
