// The simulated library's platform: network units at any address, served
// in-process over real loopback UDP, the whole network transport running;
// addresses not on the bench silent; the echo probe answered by the bench;
// a bench that could not be read refusing every attach.
#include <gtest/gtest.h>

#include <array>

#include "tests/simulated/SimulatedPlatformBench.h"
#include "pelmora.h"

namespace pelmora::test {
namespace {

TEST_F(SimulatedPlatformBench, AUnitAtAnyAddressIsReadOverLoopback) {
    Unit().bus.Module(1).Update([&](sim::BoardSettings& s) { s.RawCount(3) = 4321; });
    ASSERT_EQ(SetBoardAttr(0, 431, FarAway), 1);
    EXPECT_EQ(GetBoardAdrs(0), FarAway) << "the application keeps its unit address";
    EXPECT_EQ(DiagFunc2(0, 11), 4321);
    std::array<int16_t, 16> raw{};
    DiagFunc1(0, raw.data());
    EXPECT_EQ(raw[11], 4321);
    EXPECT_EQ(GetIoNetVersion(0), 0x0102);
    EXPECT_EQ(GetFaultFlags(0), 0u);
    EXPECT_EQ(Unit().requests, 3);
}

TEST_F(SimulatedPlatformBench, TheBenchsUnitsAnswerTheEchoProbe) {
    EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, 4, FarAway), 0) << "no raw socket is needed";
}

TEST_F(SimulatedPlatformBench, LocalBusBoardsNeverReachTheKernelDriver) {
    driver.SetInstalled(false);
    EXPECT_EQ(SetBoardAttr(1, 213, 0x300), 0);
    EXPECT_EQ(GetFaultFlags(1), 0x08u);
    driver.SetInstalled(true);
    EXPECT_EQ(SetBoardAttr(1, 213, 0x300), 1) << "an empty port range attaches";
    EXPECT_EQ(driver.Counts().opens, 1);
}

TEST(SimulatedPlatformRefusing, EveryAttachFailsWithOpenFault) {
    sim::SimDriver driver;
    Units none;
    sim::SimulatedPlatform platform;
    platform.UseBench(driver, none, {});
    platform.RefuseEverything();
    LibraryLoad(platform);
    for (int32_t type : {213, 321, 431, 541}) {
        EXPECT_EQ(SetBoardAttr(2, type, type == 431 ? 0x7F000002u : 0x300u), 0) << type;
        EXPECT_EQ(GetFaultFlags(2), 0x08u) << type;
    }
    EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, 4, 0x7F000001), 2) << "the socket layer does not start";
    LibraryUnload();
    EXPECT_EQ(driver.Counts().opens, 0);
}

}  // namespace
}  // namespace pelmora::test
