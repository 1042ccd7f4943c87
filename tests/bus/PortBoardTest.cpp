// Port boards (types 210 to 214) through the exports, against simulated
// boards on the simulated driver.
#include <array>
#include <vector>

#include "tests/bus/BusBench.h"

namespace pelmora::test {
namespace {

using Bytes = std::vector<uint8_t>;
using Commands = std::vector<Bytes>;
// Exercises the exports on simulated port boards and checks the exact command bytes, the values
// returned and the transfers on the simulated driver. Most tests take a board that is already
// attached and reset, set counts or settings in its firmware through Update, make the call, and
// compare the firmware's command log. Timing tests run on a stepping clock and probe both sides of
// the one-second limit for ready, reply and reset. Transfer faults stay set until ResetBoard, so
// the fault tests go from a planted fault through blocked calls to recovery.
constexpr uint32_t Base = 0x300;

class PortBoards : public BusBench {
protected:
    // A board of `type` at `base` in slot 0, attached and reset, with the
    // bench's logs cleared.
    sim::BoardFirmware& Attached(int16_t type, uint32_t base = Base) { return AttachedPortBoard(type, base); }
};

class PortTypes : public PortBoards, public ::testing::WithParamInterface<int16_t> {};

TEST_P(PortTypes, AttachRegistersTheTwoPortsAndMovesNoByte) {
    AddPortBoard(GetParam(), Base);
    ASSERT_EQ(SetBoardAttr(0, GetParam(), Base), 1);
    EXPECT_EQ(GetFaultFlags(0), 0u);
    EXPECT_EQ(GetBoardAdrs(0), Base);
    const std::vector<sim::RegisteredRange> ranges = driver.RegisteredRanges();
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].base, Base);
    // A port board needs just two consecutive ports, Base and Base + 1. The second is the status
    // port when read and the control port when written.
    EXPECT_EQ(ranges[0].length, 2u);
    EXPECT_EQ(driver.Counts().Transfers(), 0);
}

TEST_P(PortTypes, ResetRunsTheSequenceAndLeavesTheBoardReady) {
    sim::BoardFirmware& fw = AddPortBoard(GetParam(), Base);
    ASSERT_EQ(SetBoardAttr(0, GetParam(), Base), 1);
    ResetBoard(0);
    EXPECT_EQ(GetFaultFlags(0), 0u);
    EXPECT_EQ(fw.Counters().resets, 1);
    // The counts are copied before GetProductID, whose own command and reply would add to them.
    const sim::DriverCounts counts = driver.Counts();
    EXPECT_EQ(counts.outByte, 1) << "one control write";
    // Busy for two reads, then clear, then the final look at ready/reply.
    EXPECT_EQ(counts.inByte, 4);
    // The answer to a real command shows that the board is usable after the reset, beyond having
    // no fault set.
    EXPECT_EQ(GetProductID(0), GetParam());
}

INSTANTIATE_TEST_SUITE_P(AllPortTypes, PortTypes, ::testing::Values(210, 211, 212, 213, 214));

TEST_F(PortBoards, ReadsAll32ChannelsOfA211InOneTransaction) {
    sim::BoardFirmware& fw = Attached(211);
    // Per channel: sensor type (0: 0.001, 5: 0.02, 2: 0.0005 per count),
    // count, and the count in units.
    struct Channel {
        int16_t sensorType;
        int16_t raw;
        double units;
    };
    // Counts rise by 300 from -4000 and the types repeat every three channels, which does not
    // divide the group size of eight. A swapped channel, a shifted group or a type taken from a
    // neighbour therefore gives a wrong value. Channel 1, for example, is -3700 x 0.02 = -74.
    constexpr Channel Channels[32] = {
        {0, -4000, -4.0}, {5, -3700, -74.0}, {2, -3400, -1.7}, {0, -3100, -3.1},
        {5, -2800, -56.0}, {2, -2500, -1.25}, {0, -2200, -2.2}, {5, -1900, -38.0},
        {2, -1600, -0.8}, {0, -1300, -1.3}, {5, -1000, -20.0}, {2, -700, -0.35},
        {0, -400, -0.4}, {5, -100, -2.0}, {2, 200, 0.1}, {0, 500, 0.5},
        {5, 800, 16.0}, {2, 1100, 0.55}, {0, 1400, 1.4}, {5, 1700, 34.0},
        {2, 2000, 1.0}, {0, 2300, 2.3}, {5, 2600, 52.0}, {2, 2900, 1.45},
        {0, 3200, 3.2}, {5, 3500, 70.0}, {2, 3800, 1.9}, {0, 4100, 4.1},
        {5, 4400, 88.0}, {2, 4700, 2.35}, {0, 5000, 5.0}, {5, 5300, 106.0},
    };
    for (int16_t ch = 0; ch < 32; ++ch) {
        fw.Update([&](sim::BoardSettings& s) { s.RawCount(ch) = Channels[ch].raw; });
        SetSensorType(0, ch, Channels[ch].sensorType);
    }
    // Each SetSensorType above sent a command, so the log is emptied to leave only the group
    // reads.
    fw.ClearLog();
    driver.ResetCounts();
    std::array<double, 32> values{};
    GetAllSensors(0, values.data());
    // There are four groups of eight channels, and the group number sits in the low bits of 0x68.
    EXPECT_EQ(fw.Commands(), (Commands{{0x68}, {0x69}, {0x6A}, {0x6B}}));
    for (int16_t ch = 0; ch < 32; ++ch) {
        EXPECT_DOUBLE_EQ(values[static_cast<std::size_t>(ch)], Channels[ch].units) << "channel " << ch;
    }
    // 4 command bytes and 64 reply bytes, each after one status read.
    EXPECT_EQ(driver.Counts().Transfers(), 136);
}

TEST_F(PortBoards, ReadsOneChannelRawAndInUnits) {
    sim::BoardFirmware& fw = Attached(213);
    for (int16_t ch = 0; ch < 16; ++ch) fw.Update([&](sim::BoardSettings& s) { s.RawCount(ch) = static_cast<int16_t>(1000 + ch); });
    fw.Update([&](sim::BoardSettings& s) { s.RawCount(5) = -1234; });
    EXPECT_DOUBLE_EQ(GetSensorData(0, 5), -0.617);  // type 2: 0.0005 per count
    EXPECT_EQ(DiagFunc2(0, 15), 1015);
    // A single read is one byte, the channel number itself. GetSensorData and DiagFunc2 send the
    // same command and differ only in the conversion to units.
    EXPECT_EQ(fw.Commands(), (Commands{{0x05}, {0x0F}}));
    std::array<int16_t, 16> raw{};
    DiagFunc1(0, raw.data());
    EXPECT_EQ(raw[5], -1234);
    EXPECT_EQ(raw[15], 1015);

    fw.ClearLog();
    // A 213 has channels 0 to 15, so 16 is the first one beyond the end and -1 the first below the
    // start. Both are refused before a command is built.
    EXPECT_EQ(GetSensorData(0, 16), 0.0);
    EXPECT_EQ(GetSensorData(0, -1), 0.0);
    EXPECT_EQ(DiagFunc2(0, 16), 0);
    EXPECT_TRUE(fw.Commands().empty()) << "a channel outside the board sends nothing";
}

TEST_F(PortBoards, AmbientTemperaturePerGroup) {
    sim::BoardFirmware& fw = Attached(213);
    fw.Update([&](sim::BoardSettings& s) {
        s.AmbientTenths(0) = 250;
        // A negative value checks that the reply word is read as signed: -200 tenths are -20.0
        // degrees.
        s.AmbientTenths(1) = -200;
    });
    EXPECT_DOUBLE_EQ(GetAmbientTemp(0, 0), 25.0);
    EXPECT_DOUBLE_EQ(GetAmbientTemp(0, 1), -20.0);
    EXPECT_EQ(fw.Commands(), (Commands{{0x40}, {0x41}}));
}

TEST_F(PortBoards, SensorTypeReachesTheBoardAndTheConversion) {
    sim::BoardFirmware& fw = Attached(210);
    // On curve A a count of 10000 lands on table index 27546: 52.9975830078125.
    // At the default sensor type 2 it would read as 5.0.
    fw.Update([&](sim::BoardSettings& s) { s.RawCount(3) = 10000; });
    SetSensorType(0, 3, 42);
    // The first byte is 0x10 with channel 3 in its low bits, the second the board's own code for
    // type 42. The library's type number never goes over the wire.
    EXPECT_EQ(fw.Commands(), (Commands{{0x13, 0x14}}));
    EXPECT_EQ(fw.Channel(3).sensorCode, 0x14);
    EXPECT_NEAR(GetSensorData(0, 3), 52.9975830078125, 1e-9);

    fw.ClearLog();
    // An unsupported type must change neither side. If the record took it while the board kept the
    // old code, later readings would be converted on the wrong scale.
    for (int32_t unsupported : {44, 35, -1}) SetSensorType(0, 3, unsupported);
    EXPECT_TRUE(fw.Commands().empty());
    EXPECT_NEAR(GetSensorData(0, 3), 52.9975830078125, 1e-9) << "the record keeps its type";
}

TEST_F(PortBoards, Type211RefusesWhatItsTableLacks) {
    sim::BoardFirmware& fw = Attached(211);
    SetSensorType(0, 0, 19);
    SetGageTare(0, 0);
    SetGageZero(0, 0);
    SetGageSpan(0, 0, 100);
    SetGageCal(0, 0, 1.0, 1);
    SetCoefficients(0, 0, 1.0, 2.0, 3.0);
    // Both outputs start at -1, so the zeros below show that a refused GetGageCal still writes
    // them and leaves no stale value with the caller.
    double value = -1;
    int16_t word = -1;
    GetGageCal(0, 0, &value, &word);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(word, 0);
    EXPECT_TRUE(fw.Commands().empty());
    // Fail mode is in the table of the 211. Channel 10 belongs to group 1 (10 / 8), which gives
    // 0x81 here where a 213 uses 0x51.
    SetFailMode(0, 10, 1);
    EXPECT_EQ(fw.Commands(), (Commands{{0x81, 0xFF}}));
}

// On a 211 the ambient command of groups 2 and 3 (0x60 | g) is the same
// byte as low-power standby off and on (0x62, 0x63).  The simulated board
// obeys the standby command, so no temperature comes for those groups.
TEST_F(PortBoards, Type211AmbientOfGroupsTwoAndThreeLeavesStandbyAlone) {
    sim::BoardFirmware& fw = Attached(211);
    fw.Update([&](sim::BoardSettings& s) { s.AmbientTenths(1) = 300; });
    EXPECT_DOUBLE_EQ(GetAmbientTemp(0, 1), 30.0);
    // Standby is switched on first because 0x62 switches it off. From the off state a stray 0x62
    // would change nothing and go unnoticed.
    SetLoPwrStandby(0, 1);
    ASSERT_TRUE(fw.Modes().lowPower);
    EXPECT_EQ(GetAmbientTemp(0, 2), 0.0);
    EXPECT_EQ(GetAmbientTemp(0, 3), 0.0);
    EXPECT_TRUE(fw.Modes().lowPower) << "0x62 would have reached the board as standby off";
    // This check covers group 3. A stray 0x63 would leave standby on, so the mode alone cannot
    // reveal it, but the temperature that never comes would raise the reply fault.
    EXPECT_EQ(GetFaultFlags(0), 0u);
}

TEST_F(PortBoards, FilterAndFailModeArrive) {
    sim::BoardFirmware& fw = Attached(213);
    SetFilter(0, 2, 7);
    SetFailMode(0, 10, 1);
    EXPECT_EQ(fw.Channel(2).filter, 7);
    // The call names one channel, but the mask byte is 0xFF: the fail mode is set for all eight
    // channels of the group, here 8 to 15.
    EXPECT_EQ(fw.FailMask(1), 0xFF);
    SetFailMode(0, 10, 0);
    EXPECT_EQ(fw.FailMask(1), 0x00);
    EXPECT_EQ(fw.Commands(), (Commands{{0x62, 0x07}, {0x51, 0xFF}, {0x51, 0x00}}));
}

TEST_F(PortBoards, ModesAreOneWayUntilResetAndStandbyFollowsEveryCall) {
    sim::BoardFirmware& fw = Attached(213);
    SetReject50Hz(0);
    SetReject50Hz(0);
    SetHiSpeedMode(0);
    SetHiSpeedMode(0);
    SetLoPwrStandby(0, 1);
    // The second call of each pair sends nothing, because the library remembers that the mode is
    // already on.
    EXPECT_EQ(fw.Commands(), (Commands{{0x48}, {0xF0, 0x08, 0x00}, {0x43}}));
    EXPECT_TRUE(fw.Modes().reject50Hz);
    EXPECT_TRUE(fw.Modes().hiSpeed);
    EXPECT_TRUE(fw.Modes().lowPower);
    // Only 0x80 comes from the board's status port. The bits above the low byte are the modes the
    // library remembers, and 0x0400 is the one that goes away when standby is switched off.
    EXPECT_EQ(GetStatusFlags(0), 0x80 | 0x0200 | 0x0400 | 0x0800);
    SetLoPwrStandby(0, 0);
    EXPECT_FALSE(fw.Modes().lowPower);
    EXPECT_EQ(GetStatusFlags(0), 0x80 | 0x0200 | 0x0800);

    ResetBoard(0);
    // The reset also clears the remembered modes. If they stayed, the next SetReject50Hz would be
    // skipped although the board had lost the mode.
    EXPECT_EQ(GetStatusFlags(0), 0x80);
    fw.ClearLog();
    SetReject50Hz(0);
    EXPECT_EQ(fw.Commands(), (Commands{{0x48}})) << "after ResetBoard the command goes again";
}

TEST_F(PortBoards, IdentityWords) {
    sim::BoardFirmware& fw = Attached(212);
    fw.Update([&](sim::BoardSettings& s) {
        s.firmwareVersion = 0x0123;
        s.productId = -2;
    });
    EXPECT_EQ(GetFWVersion(0), 291);
    // The identity word is signed, so -2 must not come back as 65534.
    EXPECT_EQ(GetProductID(0), -2);
    EXPECT_EQ(fw.Commands(), (Commands{{0xF0, 0x05, 0x00}, {0xF0, 0x04, 0x00}}));
}

TEST_F(PortBoards, GageCalibrationIsWrittenAndReadBack) {
    sim::BoardFirmware& fw = Attached(213);
    SetGageCal(0, 2, 1.0, 0x1234);
    // The write is 0x90 with index 2, then the WireFloat 1.0, then the word with its low byte
    // first. The read-back is 0x80 with the same index, and since both values match, no second
    // write follows.
    EXPECT_EQ(fw.Commands(), (Commands{{0x92, 0x00, 0x00, 0x00, 0x81, 0x34, 0x12}, {0x82}}))
        << "confirmed by the first read-back";
    double value = 0;
    int16_t word = 0;
    GetGageCal(0, 2, &value, &word);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(word, 0x1234);
}

TEST_F(PortBoards, GageCalibrationThatDoesNotStickIsTriedThreeTimes) {
    struct Case {
        const char* why;
        double value;
        bool writable;
    };
    uint32_t base = Base;
    // Both cases make the read-back differ from what was asked for: 0.1 is rounded by the wire
    // format on every attempt, and the protected store keeps its old value.
    for (const Case& c : {Case{"0.1 has no exact WireFloat", 0.1, true}, Case{"write-protected store", 2.0, false}}) {
        SCOPED_TRACE(c.why);
        // Each pass takes a fresh board at a new base, 0x310 and then 0x320, so the second case
        // starts with an empty log and an untouched store.
        sim::BoardFirmware& fw = Attached(213, base += 0x10);
        fw.Update([&](sim::BoardSettings& s) { s.gageCalWritable = c.writable; });
        SetGageCal(0, 1, c.value, 7);
        int writes = 0;
        // Only the writes are counted, 0x90 with index 1. The read-backs between them are in the
        // same log.
        for (const Bytes& cmd : fw.Commands()) writes += cmd[0] == 0x91;
        EXPECT_EQ(writes, 3);
        EXPECT_EQ(GetFaultFlags(0), 0u) << "nothing reports the failure";
    }
}

TEST_F(PortBoards, SpanTareZeroAndCoefficientsArrive) {
    sim::BoardFirmware& fw = Attached(210);
    SetGageSpan(0, 0, 1000);
    SetGageTare(0, 0);
    SetGageZero(0, 0);
    SetCoefficients(0, 1, 1.0, -5.0, 0.5);
    EXPECT_EQ(fw.Channel(0).span, 1000);
    EXPECT_EQ(fw.Channel(0).tareCount, 1);
    EXPECT_EQ(fw.Channel(0).zeroCount, 1);
    EXPECT_EQ(fw.Channel(1).coefficients, (std::array<double, 3>{1.0, -5.0, 0.5}));
    // 0xC0 with channel 1, then three WireFloats. The last byte of each is the exponent: 0x80 for
    // 0.5, 0x81 for 1.0 and 0x83 for -5.0, which is -1.25 x 4. The 0xA0 before it holds the sign
    // bit 0x80 and the fraction .25 as 0x20.
    EXPECT_EQ(fw.Commands().back(),
              (Bytes{0xC1, 0x00, 0x00, 0x00, 0x81, 0x00, 0x00, 0xA0, 0x83, 0x00, 0x00, 0x00, 0x80}));
}

TEST_F(PortBoards, CalibrateSendsTheCountAndReturnsTheAnswer) {
    sim::BoardFirmware& fw = Attached(210);
    SetSensorType(0, 0, 26);
    EXPECT_EQ(Calibrate(0, 0, 3, 1234.0), 1234.0) << "the board echoes the count";
    EXPECT_EQ(fw.LastCalibrate().count, 1234);
    // The two answers differ so that the reply format shows: with 3 as the third argument the word
    // -1 comes back, with 1 the WireFloat 2.5.
    fw.Update([&](sim::BoardSettings& s) { s.calibrateAnswer = sim::CalibrateAnswer{-1, 2.5}; });
    EXPECT_EQ(Calibrate(0, 0, 3, 1234.0), -1.0);
    EXPECT_EQ(Calibrate(0, 0, 1, 10.0), 2.5);
    SetSensorType(0, 1, 0);
    Calibrate(0, 1, 1, 40.0);
    // At 0.001 per count, 40.0 would need 40000 counts, more than a signed 16-bit word holds, so
    // 32767 is sent. The high byte goes first, unlike in the gage calibration word.
    EXPECT_EQ(fw.Commands().back(), (Bytes{0xE1, 0x01, 0x7F, 0xFF})) << "count saturated";
}

TEST_F(PortBoards, DiagnosticPassesBytesThrough) {
    sim::BoardFirmware& fw = Attached(210);
    fw.Update([&](sim::BoardSettings& s) { s.DiagnosticReply(0x10) = {0xA1, 0xB2, 0xC3}; });
    // The fourth byte is a guard. Three reply bytes are asked for, so 0xEE must survive.
    std::array<uint8_t, 4> buffer{0, 0, 0, 0xEE};
    Diagnostic(0, 2, 0x10, 0x20, 3, buffer.data());
    EXPECT_EQ(buffer, (std::array<uint8_t, 4>{0xA1, 0xB2, 0xC3, 0xEE}));
    EXPECT_EQ(fw.LastDiagnostic().channel, 2);
    EXPECT_EQ(fw.LastDiagnostic().parameter, 0x20);
}

TEST_F(PortBoards, RegisterAccessUsesAbsolutePorts) {
    sim::BoardFirmware& fw = Attached(213);
    fw.Update([&](sim::BoardSettings& s) { s.statusBit5 = true; });
    driver.RecordPorts(true);
    // 0x80 for ready and 0x20 for bit 5 make 0xA0.
    EXPECT_EQ(DiagFunc3(0, 0x301), 0xA0);
    EXPECT_EQ(DiagFunc3(0, 0x1234), 0xFF) << "nothing answers there";
    EXPECT_EQ(DiagFunc3(0, -1), 0xFF);
    EXPECT_EQ(driver.PortsRead(), (std::vector<uint32_t>{0x301, 0x1234, 0xFFFFFFFF}))
        << "ports outside the range go to the driver unchanged, sign-extended";
    // This is the port number read above. Writing to it reaches the control register, so even the
    // value 0 starts a reset.
    DiagFunc4(0, 0x301, 0);
    EXPECT_EQ(fw.Counters().resets, 1) << "a write to the control port resets the board";
}

TEST_F(PortBoards, StatusFlagsShowOnlyTheUpperFourBits) {
    sim::BoardFirmware& fw = Attached(213);
    fw.Update([&](sim::BoardSettings& s) {
        s.statusLowBits = 0x0F;
        s.statusBit5 = true;
    });
    // The port holds 0xAF, and the low four bits are masked off before the caller sees them.
    EXPECT_EQ(GetStatusFlags(0), 0xA0);
}

TEST_F(PortBoards, EmptyCommandAndZeroReply) {
    sim::BoardFirmware& fw = Attached(213);
    Board& board = SlotBoard(0);
    board.BeginCommand();
    board.SendCommand();
    EXPECT_EQ(driver.Counts().Transfers(), 0) << "no byte: no status read, no write";

    board.BeginCommand();
    board.PutByte(0x48);
    // ReceiveReply sends the pending command before it looks for a reply. With a count of 0 it
    // stops there, so the one status read belongs to the command byte.
    board.ReceiveReply(0);
    EXPECT_EQ(fw.Commands(), (Commands{{0x48}}));
    EXPECT_EQ(driver.Counts().inByte, 1);
    board.SendCommand();
    EXPECT_EQ(fw.Commands().size(), 1u) << "ReceiveReply emptied the command";
    // The one status read and one written byte are still all there is, so the second SendCommand
    // did nothing.
    EXPECT_EQ(driver.Counts().Transfers(), 2);
}

// Faults after a reset, as the status port shows them.
class PortResetFaults : public PortBoards, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(PortResetFaults, SetTheFaultsOfTheHandshakeState) {
    const ResetCase& c = GetParam();
    sim::BoardFirmware& fw = AddPortBoard(213, Base);
    // The fault is planted before the attach, which cannot notice it because it moves no byte.
    fw.Update([&](sim::BoardSettings& s) { s.fault = c.fault; });
    ASSERT_EQ(SetBoardAttr(0, 213, Base), 1);
    ExpectResetOutcome(c);
}

// A reset sends no command and so waits for no reply, which is why the slow reply gives 0x00.
// ResetNeverClears and ResetIgnored both raise 0x04: a reset that never ends fails just like one
// that never begins.
INSTANTIATE_TEST_SUITE_P(
    Faults, PortResetFaults,
    ::testing::Values(ResetCase{"NoBoardReadsAllOnes", sim::FirmwareFault::NoBoard, 0x05, true},
                      ResetCase{"StuckLow", sim::FirmwareFault::StuckLow, 0x06, false},
                      ResetCase{"NeverReady", sim::FirmwareFault::SlowReady, 0x02, false},
                      ResetCase{"ResetNeverClears", sim::FirmwareFault::ResetNeverClears, 0x06, true},
                      ResetCase{"ResetIgnored", sim::FirmwareFault::ResetIgnored, 0x04, false},
                      ResetCase{"SlowReplyIsNotSeenByAReset", sim::FirmwareFault::SlowReply, 0x00, false}),
    [](const ::testing::TestParamInfo<ResetCase>& p) { return p.param.name; });

TEST_F(PortBoards, ReplyFaultBlocksReceivingButNotSendingUntilReset) {
    sim::BoardFirmware& fw = Attached(213);
    fw.Update([&](sim::BoardSettings& s) {
        s.RawCount(1) = 111;
        s.RawCount(2) = 222;
    });
    ASSERT_EQ(DiagFunc2(0, 1), 111);
    fw.Update([&](sim::BoardSettings& s) { s.fault = sim::FirmwareFault::SlowReply; });
    int64_t before = clock.Peek();
    // Channel 2 holds 222, so 111 can only come from the earlier read of channel 1. The return
    // value alone does not tell the caller that the read failed; GetFaultFlags does.
    EXPECT_EQ(DiagFunc2(0, 2), 111) << "the reply buffer still holds the last reply";
    EXPECT_EQ(GetFaultFlags(0), 0x01u);
    EXPECT_GE(clock.Peek() - before, 1000);

    const int64_t readsBefore = fw.Counters().dataReads;
    before = clock.Peek();
    EXPECT_EQ(DiagFunc2(0, 2), 111);
    EXPECT_EQ(fw.Counters().dataReads, readsBefore) << "no reply byte is read while ReplyFault is set";
    // One read of channel 1 and two of channel 2, each with its one-byte command.
    EXPECT_EQ(fw.Commands().size(), 3u) << "the command byte still goes";
    // The first failure cost the full wait of 1000. With the fault set, later reads return at once
    // instead of paying it again.
    EXPECT_LE(clock.Peek() - before, 10) << "no second wait";

    fw.Update([&](sim::BoardSettings& s) { s.fault = sim::FirmwareFault::None; });
    ResetBoard(0);
    EXPECT_EQ(GetFaultFlags(0), 0u);
    EXPECT_EQ(DiagFunc2(0, 2), 222);
}

TEST_F(PortBoards, CommandFaultBlocksSendingUntilReset) {
    sim::BoardFirmware& fw = Attached(213);
    fw.Update([&](sim::BoardSettings& s) { s.fault = sim::FirmwareFault::SlowReady; });
    SetFilter(0, 1, 3);
    EXPECT_EQ(GetFaultFlags(0), 0x02u);
    driver.ResetCounts();
    SetFilter(0, 1, 3);
    EXPECT_EQ(driver.Counts().Transfers(), 0) << "a blocked transmit does not even look at the status";

    // A read whose command could not go still waits for its reply.
    EXPECT_EQ(DiagFunc2(0, 1), 0);
    EXPECT_EQ(GetFaultFlags(0), 0x03u);

    fw.Update([&](sim::BoardSettings& s) { s.fault = sim::FirmwareFault::None; });
    ResetBoard(0);
    EXPECT_EQ(GetFaultFlags(0), 0u);
    SetFilter(0, 1, 3);
    EXPECT_EQ(fw.Channel(1).filter, 3);
    // The blocked bytes were dropped and not written to a board that was not ready, so the
    // firmware saw no breach of the handshake.
    EXPECT_EQ(fw.Counters().protocolViolations, 0);
}

TEST_F(PortBoards, ReadyLateWithinTheSecondIsAccepted) {
    struct Case {
        uint32_t delay;
        uint32_t faults;
    };
    uint32_t base = Base;
    for (const Case& c : {Case{999, 0x00}, Case{1001, 0x02}}) {
        SCOPED_TRACE(c.delay);
        sim::BoardFirmware& fw = Attached(213, base += 0x10);
        fw.Update([&](sim::BoardSettings& s) { s.readyDelay = c.delay; });
        // The first byte goes out at once, since the board is ready after its reset, and accepting
        // it starts the delay.
        SetFilter(0, 4, 9);  // the second byte waits for the delay
        EXPECT_EQ(GetFaultFlags(0), c.faults);
        // If the second byte is not sent, the firmware never completes the command and the filter
        // keeps its initial 0.
        EXPECT_EQ(fw.Channel(4).filter, c.faults == 0 ? 9 : 0);
    }
}

TEST_F(PortBoards, ReplyLateWithinTheSecondIsAccepted) {
    struct Case {
        uint32_t delay;
        uint32_t faults;
    };
    // The receive step looks once before it takes the start time, so a
    // reply one status read later still comes within the second.
    uint32_t base = Base;
    for (const Case& c : {Case{1000, 0x00}, Case{1002, 0x01}}) {
        SCOPED_TRACE(c.delay);
        sim::BoardFirmware& fw = Attached(213, base += 0x10);
        fw.Update([&](sim::BoardSettings& s) {
            s.RawCount(0) = 77;
            s.replyDelay = c.delay;
        });
        // The board is new in each case, so a missed reply gives 0 from the empty reply buffer and
        // cannot repeat the 77 of the case before.
        EXPECT_EQ(DiagFunc2(0, 0), c.faults == 0 ? 77 : 0);
        EXPECT_EQ(GetFaultFlags(0), c.faults);
    }
}

// The wait goes on at exactly one second and gives up just after.
TEST_F(PortBoards, ResetWaitsExactlyOneSecond) {
    struct Case {
        uint32_t busyReads;
        uint32_t faults;
    };
    uint32_t base = Base;
    for (const Case& c : {Case{1000, 0x00}, Case{1001, 0x04}}) {
        SCOPED_TRACE(c.busyReads);
        SteppingClock fresh(0);  // the wait's start reads exactly 0
        // Both objects last for one pass of the loop. The guard is declared after the clock and so
        // is destroyed before it, which keeps the platform from being left with a clock that no
        // longer exists.
        ScopedClock useFresh(platform, fresh);
        base += 0x10;
        sim::BoardFirmware& fw = AddPortBoard(213, base);
        ASSERT_EQ(SetBoardAttr(0, 213, base), 1);
        fw.Update([&](sim::BoardSettings& s) { s.resetDuration = c.busyReads; });
        ResetBoard(0);
        // With 1000 busy reads the reset ends just inside the limit. One more makes it fail with
        // 0x04.
        EXPECT_EQ(GetFaultFlags(0), c.faults);
        SetBoardAttr(0, 5, 0);  // release it before its clock goes
    }
}

TEST_F(PortBoards, ResetBoardRecoversFromEveryTransferFault) {
    sim::BoardFirmware& fw = Attached(213);
    fw.Update([&](sim::BoardSettings& s) { s.fault = sim::FirmwareFault::StuckLow; });
    ResetBoard(0);
    SetFilter(0, 0, 1);
    DiagFunc2(0, 0);
    // The stuck status gives 0x06 at the reset, for a failed reset and a board that is not ready.
    // The filter command is then blocked and adds nothing, and the read that gets no reply adds
    // 0x01.
    EXPECT_EQ(GetFaultFlags(0), 0x07u);
    fw.Update([&](sim::BoardSettings& s) { s.fault = sim::FirmwareFault::None; });
    ResetBoard(0);
    EXPECT_EQ(GetFaultFlags(0), 0u);
    // A fresh count shows that both directions work again: the command goes out and a new reply
    // comes in.
    fw.Update([&](sim::BoardSettings& s) { s.RawCount(0) = 5; });
    EXPECT_EQ(DiagFunc2(0, 0), 5);
}

TEST_F(PortBoards, SameBoardAttachesTwiceToTheSameSlot) {
    AddPortBoard(214, Base);
    EXPECT_EQ(SetBoardAttr(0, 214, Base), 1);
    EXPECT_EQ(SetBoardAttr(0, 214, Base), 1) << "the first board was released before the second was built";
    // Two opens against one close leave exactly one handle for the board now in the slot, and the
    // registrations balance in the same way. Building the second board first would have met ports
    // still held by the first.
    const sim::DriverCounts counts = driver.Counts();
    EXPECT_EQ(counts.opens, 2);
    EXPECT_EQ(counts.closes, 1);
    EXPECT_EQ(counts.registerCard, 2);
    EXPECT_EQ(counts.unregisterCard, 1);
    EXPECT_EQ(driver.Registrations(), 1u);
}

TEST_F(PortBoards, UnloadReleasesRegistrationsThenHandles) {
    for (uint32_t i = 0; i < 3; ++i) {
        AddPortBoard(210, Base + 0x10 * i);
        // Slots 0 to 2 get boards at 0x300, 0x310 and 0x320, each with a driver handle of its own,
        // so the unload has three pairs to release.
        ASSERT_EQ(SetBoardAttr(i, 210, Base + 0x10 * i), 1);
    }
    EXPECT_EQ(driver.OpenHandles(), 3);
    LibraryUnload();
    EXPECT_EQ(driver.OpenHandles(), 0);
    EXPECT_EQ(driver.Registrations(), 0u);
    EXPECT_EQ(driver.Counts().unregisterCard, 3);
    EXPECT_THAT(driver.Errors(), ::testing::IsEmpty()) << "no handle was closed while its card was registered";
    LibraryLoad(platform);
}

}  // namespace
}  // namespace pelmora::test
