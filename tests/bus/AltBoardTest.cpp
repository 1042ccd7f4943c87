// Alternate-command-set boards (types 540 to 543) through the exports.
#include <array>
#include <vector>

#include "tests/bus/BusBench.h"
#include "src/board/CommandSet.h"
#include "src/convert/SensorTypeTable.h"

namespace pelmora::test {
namespace {

using Bytes = std::vector<uint8_t>;
using Commands = std::vector<Bytes>;
constexpr uint32_t Base = 0x280;

class AltBoards : public BusBench {
protected:
    // Each call places a new board at a range of its own.
    sim::BoardFirmware& Attached(int16_t type) { return AttachedPortBoard(type, Base + 0x10 * boardsPlaced++); }
    // The zero reading the board of slot 0 holds shows in the span's gain:
    // channel 1, set to the gage type (gain 28 x 10000), reads `raw` and
    // takes the span 2000, so G = 2000 / (raw - zero) x 280000.  A zero of z
    // read back at z + 1000 gives G = 560000 = 18 x 31111.
    static std::array<int16_t, 2> SpanGainAt(sim::BoardFirmware& fw, int16_t raw) {
        // Setting the type first puts the gain back to 28 x 10000, so a gain left by an earlier
        // span does not enter the result. Channel 1 can be used although the callers take the zero
        // on channel 0, because the zero reading belongs to the board and not to a channel.
        SetSensorType(0, 1, 26);
        fw.Update([&](sim::BoardSettings& s) { s.RawCount(1) = raw; });
        SetGageSpan(0, 1, 2000);
        return {Record(1).gainMultiplier, Record(1).gainMantissa};
    }
    // 560000 / 18 is 31111.1 and the fraction is dropped; a multiplier of 17 would need a mantissa
    // of 32941, which does not fit a signed 16-bit word.
    static constexpr std::array<int16_t, 2> GainOfZeroPlus1000{18, 31111};

private:
    // Starts at 0 in each test, since gtest builds a new fixture object per test. The first board
    // therefore lands exactly at Base, as AttachResetAndIdentity expects, and a second one at
    // 0x290.
    uint32_t boardsPlaced = 0;
};

class AltTypes : public AltBoards, public ::testing::WithParamInterface<int16_t> {};

TEST_P(AltTypes, AttachResetAndIdentity) {
    sim::BoardFirmware& fw = Attached(GetParam());
    EXPECT_EQ(GetBoardAdrs(0), Base);
    EXPECT_EQ(GetProductID(0), GetParam());
    // Attached hands the board over with an empty log, which the other tests rely on too, so this
    // one command comes from the identity calls above and not from attaching.
    EXPECT_EQ(fw.Commands(), (Commands{{0xF0, 0x04, 0x00}}));
    EXPECT_EQ(driver.RegisteredRanges().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(AllAltTypes, AltTypes, ::testing::Values(540, 541, 542, 543));

TEST_F(AltBoards, SensorTypeCarriesParametersForGageAndCoefficientTypes) {
    sim::BoardFirmware& fw = Attached(540);
    SetSensorType(0, 2, 26);
    SetSensorType(0, 0, 30);
    SetSensorType(0, 1, 5);
    // The low digit of the first byte is the channel and the second byte the board's sensor code.
    // Parameters follow as three 16-bit words, high byte first: 0x001C = 28, 0x2710 = 10000,
    // 0x015E = 350. Type 5 has none, so its command ends after the code.
    EXPECT_EQ(fw.Commands(), (Commands{{0x12, 0x0F, 0x00, 0x1C, 0x27, 0x10, 0x01, 0x5E},
                                       {0x10, 0x0C, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00},
                                       {0x11, 0x16}}));
    EXPECT_EQ(Record(2).gainMultiplier, 28);
    EXPECT_EQ(Record(2).gainMantissa, 10000);
    EXPECT_EQ(Record(0).gainMultiplier, 0) << "type 30 leaves the gain alone";
    EXPECT_EQ(fw.Channel(2).sensorParams, (std::array<int16_t, 3>{28, 10000, 350}));
    EXPECT_EQ(fw.Channel(0).sensorParams, (std::array<int16_t, 3>{0, 1, 0}));
    EXPECT_EQ(fw.Channel(1).sensorCode, 0x16);
    EXPECT_FALSE(fw.Channel(1).hasSensorParams);
    EXPECT_EQ(fw.Counters().unknownBytes, 0);
}

TEST_F(AltBoards, UnsupportedSensorTypeSendsNothing) {
    sim::BoardFirmware& fw = Attached(541);
    // A valid type goes in first so that the record holds a known 5, which shows below that the
    // refused calls changed nothing.
    SetSensorType(0, 3, 5);
    fw.ClearLog();
    for (int32_t type : {35, 44, -1}) SetSensorType(0, 3, type);
    // One past the last channel, 15, with a type that is itself valid: here the channel alone is
    // the reason to refuse.
    SetSensorType(0, 16, 5);
    EXPECT_TRUE(fw.Commands().empty());
    EXPECT_EQ(Record(3).sensorType, 5);
}

TEST_F(AltBoards, CoefficientsTravelAsSaturatedSixteenBitNumbers) {
    sim::BoardFirmware& fw = Attached(540);
    SetCoefficients(0, 3, 1.0, -2.5, 40000.0);
    // 1.0 goes as 0x0001, -2.5 as -2 (0xFFFE), so halves are not rounded away from zero, and 40000
    // is held at 32767 (0x7FFF). The command is the sensor type command with the code of type 30,
    // which is why the record changes type as well.
    EXPECT_EQ(fw.Commands(), (Commands{{0x13, 0x0C, 0x00, 0x01, 0xFF, 0xFE, 0x7F, 0xFF}}));
    EXPECT_EQ(Record(3).sensorType, 30);
    EXPECT_EQ(fw.Channel(3).sensorParams, (std::array<int16_t, 3>{1, -2, 32767}));
}

TEST_F(AltBoards, TareCarriesAValue) {
    sim::BoardFirmware& fw = Attached(540);
    SetGageTare(0, 4);
    // The same command with a value of 0; a span sends it with the span value instead, as in 0x70,
    // 0x07, 0xD0 for 2000.
    EXPECT_EQ(fw.Commands(), (Commands{{0x74, 0x00, 0x00}}));
    EXPECT_EQ(fw.Channel(4).tareCount, 1);
}

TEST_F(AltBoards, SpanGainIsComputedFromTheZeroReading) {
    sim::BoardFirmware& fw = Attached(540);
    SetSensorType(0, 0, 26);  // 1.0 per count, gain 28 x 10000
    fw.Update([&](sim::BoardSettings& s) { s.RawCount(0) = 100; });
    SetGageZero(0, 0);
    fw.Update([&](sim::BoardSettings& s) { s.RawCount(0) = 1100; });
    // Drops the type and zero commands, so the log shows the span alone: read the channel, send
    // the new gain, then send the tare with the span value.
    fw.ClearLog();
    SetGageSpan(0, 0, 2000);
    // G = 2000 / (1100 - 100) x 280000 = 560000 = 18 x 31111 (+2).
    EXPECT_EQ(fw.Commands(), (Commands{{0x00}, {0x10, 0x0F, 0x00, 0x12, 0x79, 0x87, 0x01, 0x5E}, {0x70, 0x07, 0xD0}}));
    EXPECT_EQ(Record(0).gainMultiplier, 18);
    EXPECT_EQ(Record(0).gainMantissa, 31111);
    EXPECT_EQ(fw.Channel(0).sensorParams, (std::array<int16_t, 3>{18, 31111, 350}));
    EXPECT_EQ(fw.Channel(0).tareValue, 2000);
}

TEST_F(AltBoards, SpanEdgeGains) {
    struct Case {
        const char* name;
        int16_t rawAtSpan;
        int16_t span;
        int16_t multiplier;
        int16_t mantissa;
    };
    // Zero at 100, gain 28 x 10000 = 280000.
    for (const Case& c : {Case{"reading equals zero", 100, 2000, 0, 0},
                          Case{"negative gain", -180, 100, -2, -15536}}) {  // G = 100 / -280 x 280000 = -100000
        SCOPED_TRACE(c.name);
        sim::BoardFirmware& fw = Attached(540);
        SetSensorType(0, 0, 26);
        fw.Update([&](sim::BoardSettings& s) { s.RawCount(0) = 100; });
        SetGageZero(0, 0);
        fw.Update([&](sim::BoardSettings& s) { s.RawCount(0) = c.rawAtSpan; });
        SetGageSpan(0, 0, c.span);
        EXPECT_EQ(Record(0).gainMultiplier, c.multiplier);
        EXPECT_EQ(Record(0).gainMantissa, c.mantissa);
        EXPECT_EQ(fw.Channel(0).sensorParams[0], c.multiplier);
        EXPECT_EQ(fw.Channel(0).sensorParams[1], c.mantissa);
        // The next pass attaches another board and again addresses it as board 0, so this call
        // comes first.
        SetBoardAttr(0, 5, 0);
    }
}

TEST_F(AltBoards, ZeroOnABadChannelClearsTheZeroReading) {
    sim::BoardFirmware& fw = Attached(543);
    SetSensorType(0, 0, 26);
    fw.Update([&](sim::BoardSettings& s) { s.RawCount(0) = 500; });
    SetGageZero(0, 0);
    ASSERT_EQ(SpanGainAt(fw, 1500), GainOfZeroPlus1000) << "zero 500";
    fw.ClearLog();
    // Channel 8 is refused without a command, yet the stored zero drops from 500 to 0. Had it
    // stayed, the raw 1000 below would give 2000 / 500 x 280000 = 1120000 instead of 560000.
    SetGageZero(0, 8);
    EXPECT_TRUE(fw.Commands().empty());
    EXPECT_EQ(SpanGainAt(fw, 1000), GainOfZeroPlus1000) << "zero 0";
    // Channel 0 still reads 500, since SpanGainAt changes the raw count of channel 1 only.
    SetGageZero(0, 0);
    ResetBoard(0);
    EXPECT_EQ(Record(0).gainMultiplier, 28) << "ResetBoard leaves the gain alone";
    EXPECT_EQ(SpanGainAt(fw, 1500), GainOfZeroPlus1000) << "and the zero reading (500)";
}

TEST_F(AltBoards, NoGageCalibrationCommands) {
    sim::BoardFirmware& fw = Attached(542);
    // Both start at -1 so that the zeros checked below prove the call wrote them.
    double value = -1;
    int16_t word = -1;
    GetGageCal(0, 0, &value, &word);
    SetGageCal(0, 0, 1.0, 0x1234);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(word, 0);
    EXPECT_TRUE(fw.Commands().empty());
    EXPECT_EQ(driver.Counts().Transfers(), 0);
}

TEST_F(AltBoards, SixteenChannelsFromTwoGroupReplies) {
    for (int16_t type : {int16_t{541}, int16_t{542}}) {
        SCOPED_TRACE(type);
        sim::BoardFirmware& fw = Attached(type);
        fw.Update([&](sim::BoardSettings& s) {
            // A different count on each channel, some negative, makes a swapped channel or group
            // or a lost sign show up.
            for (int16_t ch = 0; ch < 16; ++ch) s.RawCount(ch) = static_cast<int16_t>(ch * 10 - 50);
        });
        std::array<double, 16> values{};
        GetAllSensors(0, values.data());
        EXPECT_EQ(fw.Commands(), (Commands{{0x90}, {0x91}}));
        // Counts -50, -40, ... 100 at sensor type 2 (0.0005 per count).
        constexpr std::array<double, 16> Expected{-0.025, -0.02, -0.015, -0.01, -0.005, 0.0,   0.005, 0.01,
                                                  0.015,  0.02,  0.025,  0.03,  0.035,  0.04,  0.045, 0.05};
        for (std::size_t ch = 0; ch < 16; ++ch) EXPECT_DOUBLE_EQ(values[ch], Expected[ch]) << ch;
        SetBoardAttr(0, 5, 0);
    }
}

TEST_F(AltBoards, CommonCommandsUseTheAlternateTable) {
    sim::BoardFirmware& fw = Attached(541);
    SetReject50Hz(0);
    SetFailMode(0, 9, 1);
    SetFilter(0, 3, 2);
    SetLoPwrStandby(0, 1);
    SetHiSpeedMode(0);
    fw.Update([&](sim::BoardSettings& s) { s.AmbientTenths(1) = 215; });
    EXPECT_DOUBLE_EQ(GetAmbientTemp(0, 1), 21.5);
    // In call order. The filter's channel 3 appears as the 3 in 0x63, but fail mode for channel 9
    // goes out as 0x51, not 0x59.
    EXPECT_EQ(fw.Commands(),
              (Commands{{0x80}, {0x51, 0xFF}, {0x63, 0x02}, {0x43}, {0xF0, 0x08, 0x00}, {0x41}}));
    EXPECT_TRUE(fw.Modes().reject50Hz && fw.Modes().lowPower && fw.Modes().hiSpeed);
}

TEST_F(AltBoards, HandshakeFaultsAsOnPortBoards) {
    // Added without attaching, because the fault must be in place before the first handshake.
    // SetBoardAttr still returns 1 for a board that does not answer; the fault shows only after
    // ResetBoard.
    sim::BoardFirmware& fw = AddPortBoard(540, Base);
    fw.Update([&](sim::BoardSettings& s) { s.fault = sim::FirmwareFault::NoBoard; });
    ASSERT_EQ(SetBoardAttr(0, 540, Base), 1);
    ResetBoard(0);
    EXPECT_EQ(GetFaultFlags(0), 0x05u);
    fw.Update([&](sim::BoardSettings& s) { s.fault = sim::FirmwareFault::SlowReply; });
    ResetBoard(0);
    // ResetBoard succeeds with slow replies; the flag comes up below, once SetGageZero has to read
    // a count.
    EXPECT_EQ(GetFaultFlags(0), 0u);
    SetSensorType(0, 0, 26);
    fw.Update([&](sim::BoardSettings& s) { s.RawCount(0) = 300; });
    SetGageZero(0, 0);
    EXPECT_EQ(GetFaultFlags(0), 0x01u);
    EXPECT_EQ(fw.Channel(0).sensorCode, 0x0F) << "commands still went";
    // The span reads the channel itself, so replies must work again before the stored zero can be
    // checked. A zero of 300 would give 2000 / 700 x 280000 = 800000, not the expected gain.
    fw.Update([&](sim::BoardSettings& s) { s.fault = sim::FirmwareFault::None; });
    ResetBoard(0);
    EXPECT_EQ(SpanGainAt(fw, 1000), GainOfZeroPlus1000)
        << "the read failed: the zero is decoded from the empty reply buffer (0)";
}

}  // namespace
}  // namespace pelmora::test
