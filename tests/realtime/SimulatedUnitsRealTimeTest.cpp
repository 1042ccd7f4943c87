// The simulated library's units on the real clock: a reply lost or held
// back costs what it costs on the network.
#include <gtest/gtest.h>

#include <chrono>

#include "pelmora.h"
#include "tests/simulated/SimulatedPlatformBench.h"

namespace pelmora::test {
namespace {

TEST_F(SimulatedPlatformBench, LostAndHeldRepliesCostTriesAsOnTheNetwork) {
    ASSERT_EQ(SetBoardAttr(0, 430, FarAway), 1);
    Unit().bus.Module(0).Update([&](sim::BoardSettings& s) { s.firmwareVersion = 0x0456; });
    Unit().actions = {{sim::UnitAction::Reply::Drop}};  // the first reply is lost
    EXPECT_EQ(GetFWVersion(0), 0x0456);
    EXPECT_EQ(Unit().requests, 2);
    Unit().actions = {{sim::UnitAction::Reply::Answer, 50}};  // held back 50 ms: within the window
    EXPECT_EQ(GetFWVersion(0), 0x0456);
    EXPECT_EQ(Unit().requests, 3);
    EXPECT_EQ(GetFaultFlags(0), 0u);
}

// An address that is not on the bench is a unit that is switched off, and
// a host that does not answer the probe.
TEST_F(SimulatedPlatformBench, AnAddressOffTheBenchIsSilent) {
    ASSERT_EQ(SetBoardAttr(0, 430, Elsewhere), 1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GetFWVersion(0), 0);
    EXPECT_EQ(GetFaultFlags(0), PELMORA_NET_FAULT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(590));
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, 4, Elsewhere), 6);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(495));
}

}  // namespace
}  // namespace pelmora::test
