// One real one-second time-out per kind, on the system clock: the other
// tests count the second on a stepping clock.
#include <chrono>

#include "tests/bus/BusBench.h"

namespace pelmora::test {
namespace {

class RealTimeouts : public BusBench {
protected:
    void SetUp() override {
        BusBench::SetUp();
        UseRealClock();
    }
    // The time base counts whole milliseconds, so a wait of "more than one
    // second" may end up to a millisecond early in real time.
    static constexpr double OneSecond = 0.999;
    template <class Op>
    static double SecondsOf(Op&& op) {
        const auto start = std::chrono::steady_clock::now();
        op();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

TEST_F(RealTimeouts, PortBoardReplyThatNeverComes) {
    sim::BoardFirmware& fw = AddPortBoard(213, 0x300);
    ASSERT_EQ(SetBoardAttr(0, 213, 0x300), 1);
    ResetBoard(0);
    fw.Update([&](sim::BoardSettings& s) { s.fault = sim::FirmwareFault::SlowReply; });
    const double seconds = SecondsOf([] { GetSensorData(0, 0); });
    EXPECT_EQ(GetFaultFlags(0), 0x01u);
    EXPECT_GE(seconds, OneSecond);
    EXPECT_LT(seconds, 5.0);
    EXPECT_LT(SecondsOf([] { GetSensorData(0, 0); }), 0.5) << "a set fault costs no second wait";
}

TEST_F(RealTimeouts, PciBoardNeverReady) {
    PciRig rig = AddPciCard(321, bus::PciPlace{1, 5, 0}, 0xD000);
    ASSERT_EQ(SetBoardAttr(0, 321, 0), 1);
    ResetBoard(0);
    rig.firmware.Update([&](sim::BoardSettings& s) { s.fault = sim::FirmwareFault::SlowReady; });
    const double seconds = SecondsOf([] { SetFilter(0, 0, 1); });
    EXPECT_EQ(GetFaultFlags(0), 0x02u);
    EXPECT_GE(seconds, OneSecond);
    EXPECT_LT(seconds, 5.0);
}

TEST_F(RealTimeouts, AltBoardResetThatNeverClears) {
    sim::BoardFirmware& fw = AddPortBoard(541, 0x280);
    fw.Update([&](sim::BoardSettings& s) { s.fault = sim::FirmwareFault::ResetNeverClears; });
    ASSERT_EQ(SetBoardAttr(0, 541, 0x280), 1);
    const double seconds = SecondsOf([] { ResetBoard(0); });
    EXPECT_EQ(GetFaultFlags(0), 0x06u);
    EXPECT_GE(seconds, OneSecond);
    EXPECT_LT(seconds, 5.0);
}

}  // namespace
}  // namespace pelmora::test
