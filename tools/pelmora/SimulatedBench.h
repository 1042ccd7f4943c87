// The simulated bench inside the tool: a sim::Bench (from a bench file,
// the built-in bench, or one board placed by --simulate) whose simulated
// kernel driver the tool's platform uses while it lives, and whose network
// units are served on real loopback addresses by IoNet unit servers, with
// the units' datagram faults, so that every command works without
// hardware.  The tool's platform is the operating system's: a unit at an
// address outside 127.0.0.0/8 cannot be served from here (the simulated
// library serves any address in-process).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/bench/Bench.h"
#include "sim/bench/BenchConfig.h"
#include "src/board/BoardTypes.h"
#include "sim/ionet/IoNetUnitServer.h"

namespace pelmora::tool {

class SimulatedBench {
public:
    // Where the units are served: at their own (loopback) addresses, or
    // each at any free loopback address (the demo's built-in bench, which
    // must not collide with other programs).
    enum class UnitPlaces : uint8_t { AsGiven, AnyFreeLoopback };

    explicit SimulatedBench(const sim::BenchConfig& config, UnitPlaces places = UnitPlaces::AsGiven);
    ~SimulatedBench();
    SimulatedBench(const SimulatedBench&) = delete;
    SimulatedBench& operator=(const SimulatedBench&) = delete;

    sim::Bench& Bench() { return bench; }

    // The n-th unit of the bench as served: the address to attach it with,
    // or why it is not served (the server is then nullptr).
    struct ServedUnit {
        sim::IoNetUnitServer* server = nullptr;
        uint32_t address = 0;
        std::string problem;
    };
    const std::vector<ServedUnit>& Units() const { return served; }

    // Why a unit at `address` cannot be served from this process (an
    // address off this host), or nothing when it can (0: anywhere).
    static std::optional<std::string> WhyNotServable(uint32_t address);

    // The bench of one board of `type` that --simulate places where the
    // library will find it at `address` (PCI address 0: on bus 1 slot 3,
    // found by scanning; a network type at address 0: any free loopback
    // address), reading the demo's pattern.
    static sim::BenchConfig OneBoard(const BoardTypeInfo& type, uint32_t address);

private:
    sim::Bench bench;
    std::vector<std::unique_ptr<sim::IoNetUnitServer>> servers;
    std::vector<ServedUnit> served;
};

}  // namespace pelmora::tool
