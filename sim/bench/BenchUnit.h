// A network unit of a bench: its address, its modules (set up from its
// entry, module m holding channels 8 m to 8 m + 7), the processor that
// runs requests on them, and its datagram faults.  Whoever carries the
// unit's datagrams asks OnDatagram for each one, or has Serve do all of it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "sim/bench/BenchClock.h"
#include "sim/bench/BenchFirmware.h"
#include "sim/bench/BenchConfig.h"
#include "sim/bench/FaultWindow.h"
#include "sim/ionet/ModuleBus.h"
#include "sim/ionet/UnitAction.h"
#include "sim/ionet/UnitProcessor.h"
#include "sim/base/Mutex.h"

namespace pelmora::sim {

class BenchUnit {
public:
    BenchUnit(const UnitConfig& config, const BenchClock& clock);
    ~BenchUnit();
    BenchUnit(const BenchUnit&) = delete;
    BenchUnit& operator=(const BenchUnit&) = delete;

    const UnitConfig& Config() const { return config; }
    uint32_t Address() const { return config.address; }
    int ModuleCount() { return modules.ModuleCount(); }
    BoardFirmware& Module(int m) { return modules.Module(m); }
    // The unit's bus and processor, for a server of its own; lock with
    // Lock() while using them as Serve does.
    ModuleBus& Modules() { return modules; }
    UnitProcessor& Processor() { return processor; }
    std::unique_lock<base::Mutex> Lock() { return std::unique_lock(mutex); }

    // Counts a datagram received and decides what the unit does with it;
    // a restart is only reported (whoever runs the requests applies it).
    UnitAction OnDatagram();
    // A datagram received: decided, restart applied, run on the unit's own
    // processor.  Safe from any thread.
    UnitAnswer Serve(std::span<const uint8_t> request);
    // Datagrams received so far.
    int64_t Datagrams() const { return received.load(); }

private:
    UnitAction Decide();

    UnitConfig config;
    const BenchClock& clock;
    base::Mutex mutex;
    ModuleBus modules;
    UnitProcessor processor;
    // The datagram being handled: its number, counted from 0 (so
    // after_requests = n leaves the first n alone).
    std::atomic<int64_t> current{0};
    std::atomic<int64_t> received{0};
    std::vector<std::unique_ptr<BenchFirmware>> setups;  // go before the modules
    struct Scheduled {
        FaultWindow window;
        bool restarted = false;  // a restart happens once
    };
    std::vector<Scheduled> faults;  // the unit's own faults, not its modules'
    bool faultsFollowTime = false;
};

}  // namespace pelmora::sim
