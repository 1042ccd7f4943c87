/*
 * Applies one entry's settings to a BoardFirmware and keeps its moving parts running. The
 * constructor writes the fixed values in a single Update and, only where needed, installs two
 * hooks that lead back to Sample and FaultNow. Both hooks capture `this`, which is why the object
 * cannot be copied and why the destructor removes them. The firmware, the clock and the datagram
 * counter are borrowed and must outlive it.
 */
#include "sim/bench/BenchFirmware.h"

#include <cmath>

namespace pelmora::sim {

// None doubles as the filter: the constructor skips kinds that map to it, such as
// RefuseRegistration or DropReplies, because the processor has no part in them.
FirmwareFault ProcessorFault(FaultKind kind) {
    switch (kind) {
        case FaultKind::NoBoard: return FirmwareFault::NoBoard;
        case FaultKind::StuckLow: return FirmwareFault::StuckLow;
        case FaultKind::SlowReady: return FirmwareFault::SlowReady;
        case FaultKind::SlowReply: return FirmwareFault::SlowReply;
        case FaultKind::ResetNeverClears: return FirmwareFault::ResetNeverClears;
        case FaultKind::ResetIgnored: return FirmwareFault::ResetIgnored;
        default: return FirmwareFault::None;
    }
}

BenchFirmware::BenchFirmware(BoardFirmware& fw, const FirmwareConfig& config, Place place, const BenchClock& benchClock)
    : firmware(fw), clock(benchClock), datagrams(place.datagrams) {
    const int channels = fw.ChannelCount();
    samplers.resize(static_cast<std::size_t>(channels));
    for (const FaultConfig& f : config.faults) {
        if (ProcessorFault(f.kind) == FirmwareFault::None) continue;
        // A fault is skipped only when both sides name a module and they differ. One without a
        // module reaches every processor of the unit.
        if (f.module && place.module && *f.module != *place.module) continue;
        faults.emplace_back(f);
        faultsFollowTime = faultsFollowTime || faults.back().FollowsTime();
    }
    fw.Update([&](BoardSettings& s) {
        bool moving = false;
        for (int ch = 0; ch < channels; ++ch) {
            // The config counts channels over the whole unit, the firmware from 0: on module 2,
            // with first channel 16, local channel 3 takes the signal of channel 19.
            const SignalConfig& signal = config.Signal(place.firstChannel + ch);
            if (signal.kind == SignalConfig::Kind::Raw) {
                s.RawCount(ch) = signal.raw;
            } else {
                samplers[static_cast<std::size_t>(ch)] = std::make_unique<SignalSampler>(signal);
                moving = true;
            }
            if (const auto cal = config.gageCal.find(place.firstChannel + ch); cal != config.gageCal.end()) {
                s.StoreGageCal(ch, cal->second.value, cal->second.word);
            }
        }
        // The count the board sends is the bench's degrees in tenths, rounded
        // to the nearest tenth (23.4 is 234; 19.96 is 200, not 199).
        for (int g = 0; g < fw.AmbientGroups(); ++g) {
            // Groups are offset in the same way: first channel 16 gives 16 / 8 = 2, so local group
            // 0 reads group 2.
            s.AmbientTenths(g) = static_cast<int16_t>(std::lround(config.Ambient(place.firstChannel / 8 + g) * 10.0));
        }
        s.firmwareVersion = config.firmwareVersion;
        if (config.productId) s.productId = *config.productId;
        s.gageCalWritable = config.gageCalWritable;
        if (config.calibrate) s.calibrateAnswer = CalibrateAnswer{config.calibrate->word, config.calibrate->value};
        for (const auto& [function, bytes] : config.diagnostics) {
            s.DiagnosticReply(static_cast<uint8_t>(function)) = bytes;
        }
        s.statusBit5 = config.statusBit5;
        s.statusLowBits = config.statusLowBits;
        s.readyDelay = config.readyDelay;
        s.replyDelay = config.replyDelay;
        s.resetDuration = config.resetDuration;
        // Installed only if some channel moves; otherwise the counts stored above are all the
        // firmware needs.
        if (moving) s.countSource = [this](int first, std::span<int16_t> counts) { Sample(first, counts); };
        if (!faults.empty()) s.faultSchedule = [this](int64_t completed) { return FaultNow(completed); };
    });
}

BenchFirmware::~BenchFirmware() {
    firmware.Update([](BoardSettings& s) {
        s.countSource = nullptr;
        s.faultSchedule = nullptr;
    });
}

void BenchFirmware::Sample(int first, std::span<int16_t> counts) {
    // One reading of the clock per command, and none when nothing follows it.
    std::optional<double> t;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        SignalSampler* s = samplers[static_cast<std::size_t>(first) + i].get();
        // A constant channel has no sampler, and its entry in `counts` is left as it came.
        if (s == nullptr) continue;
        if (!t && s->FollowsTime()) t = clock.Seconds();
        counts[i] = s->Sample(t.value_or(0.0));
    }
}

FirmwareFault BenchFirmware::FaultNow(int64_t completed) {
    // On a unit, request windows follow the shared datagram count, so the processor's own
    // `completed` is ignored there.
    const int64_t requests = datagrams != nullptr ? datagrams->load() : completed;
    const double t = faultsFollowTime ? clock.Seconds() : 0.0;
    FirmwareFault now = FirmwareFault::None;
    // Every window is asked, so that each sees its own start when it comes;
    // of those that hold, the first in the file wins.
    for (FaultWindow& w : faults) {
        if (w.Holds(t, requests) && now == FirmwareFault::None) now = ProcessorFault(w.Config().kind);
    }
    return now;
}

}  // namespace pelmora::sim
