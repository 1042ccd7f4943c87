// IoNet boards attached through SetBoardAttr and driven through the public
// interface, over real UDP on loopback, against the simulated unit.  Each
// test's unit takes a loopback address of its own on the unit port, so
// that test processes may run side by side.  None of them waits out a
// reply limit: those that do are real-time tests of their own, and the
// retries and windows are counted on a stepping clock in the datagram
// tests.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <thread>

#include "sim/ionet/LoopbackBinding.h"
#include "sim/ionet/SimulatedIoNetUnit.h"
#include "src/net/IoNetProtocol.h"
#include "pelmora.h"
#include "tests/support/LoadedLibrary.h"
#include "tests/net/UdpUnitBench.h"

namespace pelmora::test {
namespace {

using namespace std::chrono_literals;
using sim::Decoy;
using sim::SimulatedIoNetUnit;

using IoNetOverUdp = UdpUnitBench;

// A module of the unit and its channel for a board channel.
struct ModuleChannel {
    int module;
    int channel;
};
// Each module carries eight channels, so board channel 7 is module 0, channel 7, and board channel
// 15 is module 1, channel 7.
ModuleChannel Locate(int boardChannel) { return {boardChannel / 8, boardChannel % 8}; }

// Board channel ch reports the count 1000 (ch + 1) - 7; at sensor type 2
// (0.0005 per count) it reads as these units.
constexpr double CountsAtType2[16] = {
    0.4965, 0.9965, 1.4965, 1.9965, 2.4965, 2.9965, 3.4965, 3.9965,
    4.4965, 4.9965, 5.4965, 5.9965, 6.4965, 6.9965, 7.4965, 7.9965,
};
// The last channel's count, 7993 or 15993, at sensor type 7 (0.01 per count).
double LastAtType7(int channels) { return channels == 16 ? 159.93 : 79.93; }
// The network boards' byte for sensor type 7.
constexpr uint8_t NetworkCodeOfType7 = 0x0D;

// The parameter is the board type that is attached.
class EveryExport : public IoNetOverUdp, public ::testing::WithParamInterface<int16_t> {};

TEST_P(EveryExport, AnswersThroughTheUnit) {
    const int16_t type = GetParam();
    Attach(type);
    const int channels = type == 431 ? 16 : 8;
    const int last = channels - 1;
    const ModuleChannel lastAt = Locate(last);

    EXPECT_EQ(GetBoardAdrs(Slot), unit->Address());
    EXPECT_EQ(GetProductID(Slot), type);
    EXPECT_EQ(Server().RequestCount(), 0u) << "attaching and the product id send nothing";

    for (int ch = 0; ch < channels; ++ch) {
        const ModuleChannel at = Locate(ch);
        unit->Module(at.module).Update(
            [&](sim::BoardSettings& s) { s.RawCount(at.channel) = static_cast<int16_t>(1000 * (ch + 1) - 7); });
    }
    unit->Module(0).Update([&](sim::BoardSettings& s) { s.firmwareVersion = 0x0142; });
    unit->Module(lastAt.module).Update([&](sim::BoardSettings& s) { s.AmbientTenths(0) = 215; });

    // Readings.
    EXPECT_EQ(GetFWVersion(Slot), 0x0142);
    EXPECT_DOUBLE_EQ(GetSensorData(Slot, last), CountsAtType2[last]);
    EXPECT_EQ(DiagFunc2(Slot, 0), 993);
    std::array<double, 16> values{};
    GetAllSensors(Slot, values.data());
    std::array<int16_t, 16> raw{};
    DiagFunc1(Slot, raw.data());
    for (int ch = 0; ch < channels; ++ch) {
        const auto expected = static_cast<int16_t>(1000 * (ch + 1) - 7);
        EXPECT_EQ(raw[static_cast<std::size_t>(ch)], expected) << ch;
        EXPECT_DOUBLE_EQ(values[static_cast<std::size_t>(ch)], CountsAtType2[ch]) << ch;
    }
    EXPECT_DOUBLE_EQ(GetAmbientTemp(Slot, lastAt.module), 21.5);

    // Channel set-up arrives at the channel's module under its own number.
    SetSensorType(Slot, last, 7);
    Sync();
    EXPECT_EQ(unit->Module(lastAt.module).Channel(lastAt.channel).sensorCode, NetworkCodeOfType7);
    EXPECT_DOUBLE_EQ(GetSensorData(Slot, last), LastAtType7(channels));
    SetFilter(Slot, last, 5);
    Sync();
    EXPECT_EQ(unit->Module(lastAt.module).Channel(lastAt.channel).filter, 5);
    SetFailMode(Slot, last, 1);
    Sync();
    EXPECT_EQ(unit->Module(lastAt.module).FailMask(0), 0xFF);

    // Board modes go to every module.
    SetReject50Hz(Slot);
    SetHiSpeedMode(Slot);
    SetLoPwrStandby(Slot, 1);
    Sync();
    for (int m = 0; m < unit->ModuleCount(); ++m) {
        const sim::BoardModes modes = unit->Module(m).Modes();
        EXPECT_TRUE(modes.reject50Hz && modes.hiSpeed && modes.lowPower) << "module " << m;
    }
    EXPECT_EQ(GetStatusFlags(Slot), PELMORA_HI_SPEED_ON | PELMORA_LOW_POWER_ON | PELMORA_REJECT_50HZ_ON | 0x80);

    // Gage set-up.
    SetGageCal(Slot, last, 2.5, 0x1234);
    double gage = 0.0;
    int16_t word = 0;
    GetGageCal(Slot, last, &gage, &word);
    EXPECT_EQ(gage, 2.5);
    EXPECT_EQ(word, 0x1234);
    SetGageSpan(Slot, last, 300);
    SetGageTare(Slot, last);
    SetGageZero(Slot, last);
    SetCoefficients(Slot, last, 1.5, -0.25, 8.0);
    Sync();
    const sim::ChannelSetup setup = unit->Module(lastAt.module).Channel(lastAt.channel);
    EXPECT_EQ(setup.span, 300);
    EXPECT_EQ(setup.tareCount, 1);
    EXPECT_EQ(setup.zeroCount, 1);
    EXPECT_EQ(setup.coefficients, (std::array<double, 3>{1.5, -0.25, 8.0}));
    unit->Module(lastAt.module).Update(
        [&](sim::BoardSettings& s) { s.calibrateAnswer = sim::CalibrateAnswer{0x0203, 12.5}; });
    EXPECT_EQ(Calibrate(Slot, last, 3, 1.0), 0x0203);
    EXPECT_EQ(Calibrate(Slot, last, 1, 1.0), 12.5);
    EXPECT_EQ(unit->Module(lastAt.module).LastCalibrate().channel, lastAt.channel);

    // Diagnostics and the unit's own requests.
    unit->Module(lastAt.module).Update([&](sim::BoardSettings& s) { s.DiagnosticReply(0x33) = {9, 8, 7}; });
    std::array<uint8_t, 3> diag{};
    Diagnostic(Slot, last, 0x33, 0x01, 3, diag.data());
    EXPECT_EQ(diag, (std::array<uint8_t, 3>{9, 8, 7}));
    EXPECT_EQ(GetIoNetVersion(Slot), 0x0100);
    EXPECT_EQ(ChkIoNetReset(Slot), 0);
    SetIoNetTimeout(Slot, 20000);
    EXPECT_EQ(DiagFunc3(Slot, 0x2B1) & 0x80, 0x80);
    EXPECT_EQ(DiagFunc3(Slot, 0x3F0), 0xFF) << "nothing on the unit's bus there";
    DiagFunc4(Slot, 0x2B1, 0);  // a reset through the control port
    ResetBoard(Slot);
    EXPECT_EQ(GetStatusFlags(Slot), 0x80);
    EXPECT_EQ(GetFaultFlags(Slot), 0u);
    EXPECT_EQ(DiagFunc0(Slot, 2, 2000), 1.0);

    // Every request opened with the preamble and every one was answered.
    const auto requests = Server().Requests();
    EXPECT_GT(requests.size(), 20u);
    for (const auto& r : requests) {
        ASSERT_GE(r.bytes.size(), 5u);
        EXPECT_EQ(r.bytes[2], 0x0A);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, EveryExport, ::testing::Values(int16_t{430}, int16_t{431}));

// Sixteen channels on two modules still cost a single datagram each way, so the values of one call
// are not spread over several round trips.
TEST_F(IoNetOverUdp, ReadAllChannelsOfA431IsOneExchange) {
    Attach(431);
    std::array<int16_t, 16> raw{};
    DiagFunc1(Slot, raw.data());
    ASSERT_EQ(Server().RequestCount(), 1u);
    EXPECT_EQ(Server().Requests()[0].bytes.size(), 43u);
    EXPECT_EQ(Server().RepliesSent(), 1);
}

struct DecoyCase {
    const char* name;
    Decoy decoy;
    bool replaces;  // the decoy instead of the true reply
    // How many requests the unit must have received by the end; 1 means the board did not have to
    // ask again.
    std::size_t requests;
};
// gtest finds this by argument-dependent lookup and prints the case name instead of the bytes of
// the struct.
void PrintTo(const DecoyCase& c, std::ostream* os) { *os << c.name; }


class FalseReplies : public IoNetOverUdp, public ::testing::WithParamInterface<DecoyCase> {};

TEST_P(FalseReplies, AreDiscardedAndTheWaitGoesOn) {
    const DecoyCase& c = GetParam();
    Attach(430);
    unit->Module(0).Update([&](sim::BoardSettings& s) { s.firmwareVersion = 0x0777; });
    if (c.replaces) {
        Server().ReplaceReplies(1, c.decoy);
    } else {
        Server().PrecedeReplies(1, c.decoy);
    }
    EXPECT_EQ(GetFWVersion(Slot), 0x0777);
    EXPECT_EQ(GetFaultFlags(Slot), 0u);
    EXPECT_EQ(Server().RequestCount(), c.requests);
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Decoys, FalseReplies,
    ::testing::Values(DecoyCase{"StaleFirst", Decoy::PreviousSequence, false, 1},
                      DecoyCase{"WrongLengthFirst", Decoy::WrongLength, false, 1},
                      DecoyCase{"ForeignFirst", Decoy::ForeignAddress, false, 1}),
    [](const ::testing::TestParamInfo<DecoyCase>& p) { return std::string(p.param.name); });

TEST_F(IoNetOverUdp, TheUnitMayAnswerFromAnyOfItsPorts) {
    Attach(431);
    unit->Module(1).Update([&](sim::BoardSettings& s) { s.RawCount(2) = -321; });
    Server().AnswerFromAnotherPort(true);
    EXPECT_EQ(DiagFunc2(Slot, 10), -321);
    EXPECT_EQ(GetFaultFlags(Slot), 0u);
    EXPECT_EQ(Server().RequestCount(), 1u);
}

TEST_F(IoNetOverUdp, ChkIoNetResetAfterTheUnitRestarted) {
    Attach(430);
    unit->Module(0).Update([&](sim::BoardSettings& s) { s.RawCount(1) = 4000; });
    SetSensorType(Slot, 1, 7);
    SetIoNetTimeout(Slot, 5000);
    EXPECT_EQ(ChkIoNetReset(Slot), 0);

    Server().Restart();
    EXPECT_EQ(ChkIoNetReset(Slot), 1);
    EXPECT_EQ(GetSensorData(Slot, 1), 2.0) << "channels are back at sensor type 2 (0.0005 per count)";
    EXPECT_EQ(ChkIoNetReset(Slot), 0);
    EXPECT_EQ(GetFaultFlags(Slot), 0u);
}

TEST_F(IoNetOverUdp, TwoBoardsOnTwoUnitsKeepTheirOwnReplies) {
    SimulatedIoNetUnit a(430);
    SimulatedIoNetUnit b(431);
    ASSERT_TRUE(a.Running() && b.Running());
    ASSERT_NE(a.Address(), b.Address());
    ASSERT_EQ(SetBoardAttr(1, 430, a.Address()), 1);
    ASSERT_EQ(SetBoardAttr(2, 431, b.Address()), 1);
    a.Module(0).Update([&](sim::BoardSettings& s) { s.RawCount(0) = 111; });
    b.Module(1).Update([&](sim::BoardSettings& s) { s.RawCount(7) = 222; });
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(DiagFunc2(1, 0), 111);
        EXPECT_EQ(DiagFunc2(2, 15), 222);
    }
    EXPECT_EQ(GetFaultFlags(1), 0u);
    EXPECT_EQ(GetFaultFlags(2), 0u);
    // Attaching again releases the first socket before the next one opens.
    ASSERT_EQ(SetBoardAttr(1, 430, a.Address()), 1);
    EXPECT_EQ(DiagFunc2(1, 0), 111);
}

}  // namespace
}  // namespace pelmora::test
