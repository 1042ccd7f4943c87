#include "sim/bench/BenchUnit.h"

#include <algorithm>
#include <cmath>

namespace pelmora::sim {

BenchUnit::BenchUnit(const UnitConfig& unit, const BenchClock& benchClock)
    : config(unit), clock(benchClock), modules(unit.type), processor(modules, unit.version) {
    for (int m = 0; m < modules.ModuleCount(); ++m) {
        const BenchFirmware::Place place{m * ModuleBus::ChannelsPerModule, m, &current};
        setups.push_back(std::make_unique<BenchFirmware>(modules.Module(m), config.firmware, place, clock));
    }
    for (const FaultConfig& f : config.firmware.faults) {
        // Faults of the module processors are left to the setups above, which get the same
        // configuration.
        if (ProcessorFault(f.kind) != FirmwareFault::None) continue;
        faults.push_back(Scheduled{FaultWindow(f)});
        faultsFollowTime = faultsFollowTime || faults.back().window.FollowsTime();
    }
}

BenchUnit::~BenchUnit() = default;

UnitAction BenchUnit::OnDatagram() {
    std::lock_guard lock(mutex);
    return Decide();
}

UnitAction BenchUnit::Decide() {
    const int64_t index = received.fetch_add(1);
    current.store(index);
    UnitAction action;
    // The number is stored before this return, as the modules' setups point to it even when the
    // unit has no faults of its own.
    if (faults.empty()) return action;
    const double t = faultsFollowTime ? clock.Seconds() : 0.0;
    bool silent = false;
    bool drop = false;
    for (Scheduled& s : faults) {
        if (!s.window.Holds(t, index)) continue;
        const FaultConfig& f = s.window.Config();
        switch (f.kind) {
            case FaultKind::Silent: silent = true; break;
            case FaultKind::DropReplies: drop = true; break;
            case FaultKind::DelayReplies:
                // Of several delays the longest wins: 0.1 s and 0.25 s give 250 ms.
                action.delayMs = std::max(action.delayMs, static_cast<uint32_t>(std::lround(f.delay * 1000.0)));
                break;
            case FaultKind::Restart:
                if (!s.restarted) action.restart = true;
                s.restarted = true;
                // While it boots (the fault's length) the unit takes nothing.
                silent = silent || f.forSeconds.has_value() || f.forRequests.has_value();
                break;
            default: break;
        }
    }
    // Silence outranks a dropped reply when both hold.
    action.reply = silent ? UnitAction::Reply::Silent : drop ? UnitAction::Reply::Drop : UnitAction::Reply::Answer;
    return action;
}

UnitAnswer BenchUnit::Serve(std::span<const uint8_t> request) {
    std::lock_guard lock(mutex);
    return RunAsDecided(Decide(), modules, processor, request);
}

}  // namespace pelmora::sim
