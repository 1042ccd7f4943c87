// A simulated IoNet unit on a loopback address of its own, and the library
// loaded with an IoNet board of slot 0 attached to it over real UDP.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "sim/ionet/SimulatedIoNetUnit.h"
#include "pelmora.h"
#include "tests/support/LoadedLibrary.h"

namespace pelmora::test {

class UdpUnitBench : public LoadedLibrary {
public:
    static constexpr int Slot = 0;

protected:
    void Attach(int16_t type) {
        unit = std::make_unique<sim::SimulatedIoNetUnit>(type);
        ASSERT_TRUE(unit->Running()) << "no loopback address for the simulated unit";
        ASSERT_EQ(SetBoardAttr(Slot, type, unit->Address()), 1);
    }
    sim::IoNetUnitServer& Server() { return unit->Server(); }
    // Requests without reads are not confirmed: a request that is answered
    // shows that the unit has run every one before it.
    static void Sync() { GetIoNetVersion(Slot); }
    std::unique_ptr<sim::SimulatedIoNetUnit> unit;
};

}  // namespace pelmora::test
