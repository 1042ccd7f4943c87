// A simulated platform with one network unit of type 431 at 10.1.2.3 (not
// this host, not loopback), and the library loaded on it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "src/api/Library.h"
#include "sim/driver/SimDriver.h"
#include "sim/ionet/ModuleBus.h"
#include "sim/ionet/UnitProcessor.h"
#include "sim/platform/SimulatedPlatform.h"

namespace pelmora::test {

// A unit of the bench: its modules and processor, and what happens to its
// next replies.
struct BenchUnit final : sim::ServedUnit {
    explicit BenchUnit(int16_t type) : bus(type), processor(bus, 0x0102) {}
    sim::UnitAnswer Answer(std::span<const uint8_t> request) override {
        ++requests;
        sim::UnitAction next;
        if (!actions.empty()) {
            next = actions.front();
            actions.erase(actions.begin());
        }
        return sim::RunAsDecided(next, bus, processor, request);
    }
    sim::ModuleBus bus;
    sim::UnitProcessor processor;
    std::vector<sim::UnitAction> actions;
    int requests = 0;
};

class Units final : public sim::UnitDirectory {
public:
    sim::ServedUnit* UnitAt(uint32_t address) override {
        const auto it = units.find(address);
        return it == units.end() ? nullptr : it->second.get();
    }
    std::map<uint32_t, std::unique_ptr<BenchUnit>> units;
};

constexpr uint32_t FarAway = 0x0A010203;   // 10.1.2.3: not this host, not loopback
constexpr uint32_t Elsewhere = 0x0A010204;  // on no bench

class SimulatedPlatformBench : public ::testing::Test {
protected:
    void SetUp() override {
        units.units[FarAway] = std::make_unique<BenchUnit>(431);
        platform.UseBench(driver, units, {FarAway});
        LibraryLoad(platform);
    }
    void TearDown() override { LibraryUnload(); }
    BenchUnit& Unit() { return *units.units[FarAway]; }

    sim::SimDriver driver;
    Units units;
    sim::SimulatedPlatform platform;
};

}  // namespace pelmora::test
