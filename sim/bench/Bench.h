// A simulated bench built from a BenchConfig: the simulated kernel driver
// (installed or not) with every port board, alternate-set board and PCI
// card the bench describes on its bus, and the network units with their
// modules, processors and datagram faults.  Signals and timed faults
// follow the time source the bench is given (t = its milliseconds / 1000).
//
// Where the description puts nothing, the bench behaves as an empty bus
// would: a port there reads 0xFF (a port board attached there fails its reset), a
// PCI place holds no card (not found), and an address holds no unit (the
// unit is silent: HasUnit is false, OnDatagram says Silent, Serve says
// not known).
//
// The driver must outlive every board the library attached to it, and the
// bench every datagram handed to it.  Everything may be used from any
// thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "sim/bench/BenchBoard.h"
#include "sim/bench/BenchClock.h"
#include "sim/bench/BenchConfig.h"
#include "sim/bench/BenchUnit.h"
#include "sim/driver/SimDriver.h"
#include "sim/ionet/UnitAction.h"
#include "src/platform/Platform.h"

namespace pelmora::sim {

class Bench {
public:
    Bench(const BenchConfig& config, TimeSource now);
    // On the platform's clock (its NowMs).
    Bench(const BenchConfig& config, platform::Platform& platform);
    ~Bench();
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    const BenchConfig& Config() const { return config; }
    // Seconds on the bench's clock: the t of every signal and fault.
    double Seconds() const { return clock.Seconds(); }

    // The simulated kernel driver, for the platform (BenchPlatform::UseDriver).
    SimDriver& Driver() { return driver; }

    // The local-bus boards and the units, in the order of the description.
    std::size_t BoardCount() const { return boards.size(); }
    BenchBoard& Board(std::size_t i) { return *boards.at(i); }
    std::size_t UnitCount() const { return units.size(); }
    BenchUnit& Unit(std::size_t i) { return *units.at(i); }

    // The unit at an IPv4 address (host byte order), or nullptr.
    BenchUnit* FindUnit(uint32_t address);
    bool HasUnit(uint32_t address) { return FindUnit(address) != nullptr; }
    // A datagram reached `address`: what the unit there does with it (see
    // BenchUnit::OnDatagram); Silent where there is no unit.
    UnitAction OnDatagram(uint32_t address);
    // A datagram reached `address`: run as the unit there runs it, with its
    // faults; `known` false where there is no unit.
    UnitAnswer Serve(uint32_t address, std::span<const uint8_t> request);

private:
    bool RefusesRegistration(const RegisteredRange& range);

    BenchConfig config;
    BenchClock clock;
    std::vector<std::unique_ptr<BenchBoard>> boards;
    std::vector<std::unique_ptr<BenchUnit>> units;
    SimDriver driver;  // goes first: it holds the boards and asks the bench
};

}  // namespace pelmora::sim
