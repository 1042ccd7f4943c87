// One board processor set up as a bench entry says: its identity,
// ambient temperatures, constant counts, gage storage, fixed answers,
// status bits and delays are set once; moving signals and scheduled
// faults are hooked in, sampled and asked at each access on the bench's
// clock.  The hooks go when this goes, so it must go before the firmware.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sim/bench/BenchClock.h"
#include "sim/bench/BenchConfig.h"
#include "sim/bench/FaultWindow.h"
#include "sim/bench/SignalSampler.h"
#include "sim/firmware/BoardFirmware.h"

namespace pelmora::sim {

class BenchFirmware {
public:
    // Where the processor sits in its entry: its first channel (8 m on a
    // unit's module m) and, on a unit, its module number and the count of
    // datagrams the unit has received (what after_requests counts there).
    struct Place {
        int firstChannel = 0;
        std::optional<int> module;
        const std::atomic<int64_t>* datagrams = nullptr;
    };

    BenchFirmware(BoardFirmware& firmware, const FirmwareConfig& config, Place place, const BenchClock& clock);
    ~BenchFirmware();
    BenchFirmware(const BenchFirmware&) = delete;
    BenchFirmware& operator=(const BenchFirmware&) = delete;

private:
    void Sample(int firstChannel, std::span<int16_t> counts);
    FirmwareFault FaultNow(int64_t commandsCompleted);

    BoardFirmware& firmware;
    const BenchClock& clock;
    const std::atomic<int64_t>* datagrams;
    std::vector<std::unique_ptr<SignalSampler>> samplers;  // per channel; null for a constant
    std::vector<FaultWindow> faults;                       // processor faults only
    bool faultsFollowTime = false;
};

// The processor fault of a bench fault kind, or None for the others.
FirmwareFault ProcessorFault(FaultKind kind);

}  // namespace pelmora::sim
