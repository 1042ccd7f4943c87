// The simulated board processor on its own: handshake bits, command parsing
// under each table column, answers from the bench, read-back, faults.
#include <gtest/gtest.h>

#include <vector>

#include "src/convert/WireFormat.h"
#include "sim/firmware/BoardFirmware.h"

namespace pelmora::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// Masks for the byte ReadStatus returns. Ready and ReplyWaiting can be set together, giving 0xC0,
// while a board in reset shows ResetBusy alone.
constexpr uint8_t Ready = 0x80;
constexpr uint8_t ReplyWaiting = 0x40;
constexpr uint8_t ResetBusy = 0x10;

// Drives the port handshake as a careful host would: waits for each bit
// (bounded), writes the command bytes, reads `replyBytes` bytes.
Bytes PortExchange(BoardFirmware& fw, const Bytes& command, int replyBytes) {
    // The wait loop has no body because the polling itself does the work: the firmware counts its
    // delays in status reads, not in time. After 100 reads the byte is written anyway, so a stuck
    // bit cannot hang the test; a byte written while not ready is lost and counted as a protocol
    // violation.
    for (uint8_t b : command) {
        for (int i = 0; i < 100 && (fw.ReadStatus() & Ready) == 0; ++i) {
        }
        fw.WriteData(b);
    }
    Bytes reply;
    // The caller must ask for the full length of the reply, since the reply bit stays set until
    // the last byte has been read.
    for (int n = 0; n < replyBytes; ++n) {
        for (int i = 0; i < 100 && (fw.ReadStatus() & ReplyWaiting) == 0; ++i) {
        }
        reply.push_back(fw.ReadData());
    }
    return reply;
}

TEST(BoardFirmware, FreshBoardIsReadyWithNothingWaiting) {
    BoardFirmware fw(213);
    EXPECT_EQ(fw.ReadStatus(), Ready);
    EXPECT_EQ(fw.ChannelCount(), 16);
}

TEST(BoardFirmware, ReadsOneChannelHighByteFirstThroughThePorts) {
    BoardFirmware fw(213);
    fw.Update([&](sim::BoardSettings& s) {
        s.RawCount(5) = -2;
        s.RawCount(15) = 0x1234;
    });
    EXPECT_EQ(PortExchange(fw, {0x05}, 2), (Bytes{0xFF, 0xFE}));
    EXPECT_EQ(fw.ReadStatus(), Ready) << "reply bit must clear once the reply is read";
    EXPECT_EQ(PortExchange(fw, {0x0F}, 2), (Bytes{0x12, 0x34}));
    EXPECT_EQ(fw.Counters().protocolViolations, 0);
}

TEST(BoardFirmware, RejectsConstructionForUnlistedType) { EXPECT_THROW(BoardFirmware fw(5), std::invalid_argument); }

// How whole commands are cut out of a byte stream, per table column.
struct ParseCase {
    // Becomes the suffix of the test name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    int16_t type;
    Bytes stream;
    std::vector<Bytes> commands;
    // Bytes that begin no command of the column; the parser counts each one and goes on with the
    // next byte.
    int unknown;
};

class FirmwareParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FirmwareParsing, SplitsTheStreamIntoCommands) {
    const ParseCase& c = GetParam();
    BoardFirmware fw(c.type);
    fw.Execute(c.stream);
    EXPECT_EQ(fw.Commands(), c.commands);
    EXPECT_EQ(fw.Counters().unknownBytes, c.unknown);
    // A stream that ended inside a command would be counted here. Streams chain several commands
    // because a wrong length for one shifts the cuts that follow it.
    EXPECT_EQ(fw.Counters().incompleteCommands, 0);
}

// Length depends on the column and, in the alternate set, on the sensor code: 0x13 0x0F is
// complete on type 210, while 0x12 0x0F on type 540 takes six more bytes, as does code 0x0C but
// not 0x16. On type 210, 0x09 and 0x18 address channels beyond the board. Each is dropped alone,
// so the 0x00 after 0x18 is read as a command and not as its argument.
INSTANTIATE_TEST_SUITE_P(
    Columns, FirmwareParsing,
    ::testing::Values(
        ParseCase{"StdSensorTypeIsTwoBytes", 210, {0x13, 0x0F, 0x13, 0x14}, {{0x13, 0x0F}, {0x13, 0x14}}, 0},
        ParseCase{"StdCoefficientsThirteen", 210,
                  {0xC1, 0, 0, 0, 0x81, 0, 0, 0xA0, 0x83, 0, 0, 0, 0x80},
                  {{0xC1, 0, 0, 0, 0x81, 0, 0, 0xA0, 0x83, 0, 0, 0, 0x80}}, 0},
        ParseCase{"StdGageCalAndSpan", 213,
                  {0x92, 0, 0, 0, 0x81, 0x34, 0x12, 0xD0, 0x03, 0xE8, 0x70, 0xB0},
                  {{0x92, 0, 0, 0, 0x81, 0x34, 0x12}, {0xD0, 0x03, 0xE8}, {0x70}, {0xB0}}, 0},
        ParseCase{"StdPlainCommands", 213, {0x48, 0x43, 0x42, 0xF0, 0x08, 0x00}, {{0x48}, {0x43}, {0x42}, {0xF0, 0x08, 0x00}}, 0},
        ParseCase{"StdChannelBeyondBoardIsUnknown", 210, {0x09, 0x18, 0x00}, {{0x00}}, 2},
        ParseCase{"AltGainSensorTypeCarriesParameters", 540,
                  {0x12, 0x0F, 0x00, 0x1C, 0x27, 0x10, 0x01, 0x5E},
                  {{0x12, 0x0F, 0x00, 0x1C, 0x27, 0x10, 0x01, 0x5E}}, 0},
        ParseCase{"AltCoefficientTypeCarriesParameters", 541,
                  {0x10, 0x0C, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x11, 0x16},
                  {{0x10, 0x0C, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}, {0x11, 0x16}}, 0},
        ParseCase{"AltSpanIsSensorTypeThenTare", 540,
                  {0x10, 0x0F, 0x00, 0x12, 0x79, 0x87, 0x01, 0x5E, 0x70, 0x07, 0xD0},
                  {{0x10, 0x0F, 0x00, 0x12, 0x79, 0x87, 0x01, 0x5E}, {0x70, 0x07, 0xD0}}, 0},
        ParseCase{"AltRejectAndReadGroup", 541, {0x80, 0x90, 0x91}, {{0x80}, {0x90}, {0x91}}, 0},
        ParseCase{"Type211Groups", 211, {0x68, 0x69, 0x6A, 0x6B, 0x81, 0xFF, 0x3F, 0x14}, {{0x68}, {0x69}, {0x6A}, {0x6B}, {0x81, 0xFF}, {0x3F, 0x14}}, 0},
        ParseCase{"Type211LowPowerBytesAreLowPower", 211, {0x62, 0x63, 0x64}, {{0x62}, {0x63}, {0x64}}, 0}),
    [](const ::testing::TestParamInfo<ParseCase>& p) { return p.param.name; });

TEST(BoardFirmware, StoresWhatItWasTold) {
    BoardFirmware fw(210);
    // The low digit of most channel commands is the channel: 0x13 sets the type of channel 3, 0x62
    // the filter of channel 2, and 0xD1 the span of channel 1 (0x03E8 = 1000). The coefficients
    // after 0xC1 are four-byte floats with the exponent last: 0x81 is 2^0. In 0, 0, 0xA0, 0x83 the
    // top bit of 0xA0 is the sign, the rest gives 1.25, and 0x83 is 2^2, so the value is -5.0.
    fw.Execute(Bytes{0x13, 0x14, 0x62, 0x07, 0x50, 0xFF, 0x48, 0xF0, 0x08, 0x00, 0x43, 0xD1, 0x03, 0xE8,
                     0x71, 0xB1, 0xC1, 0, 0, 0, 0x81, 0, 0, 0xA0, 0x83, 0, 0, 0, 0x80});
    const ChannelSetup ch3 = fw.Channel(3);
    EXPECT_EQ(ch3.sensorCode, 0x14);
    EXPECT_EQ(fw.Channel(2).filter, 0x07);
    EXPECT_EQ(fw.FailMask(0), 0xFF);
    EXPECT_TRUE(fw.Modes().reject50Hz);
    EXPECT_TRUE(fw.Modes().hiSpeed);
    EXPECT_TRUE(fw.Modes().lowPower);
    const ChannelSetup ch1 = fw.Channel(1);
    EXPECT_EQ(ch1.span, 1000);
    EXPECT_EQ(ch1.tareCount, 1);
    EXPECT_EQ(ch1.zeroCount, 1);
    EXPECT_EQ(ch1.coefficients, (std::array<double, 3>{1.0, -5.0, 0.5}));
}

TEST(BoardFirmware, AlternateSetKeepsSensorParametersAndTareValue) {
    BoardFirmware fw(540);
    // The tare on channel 4 is three bytes in this set; 0x07D0 is the value 2000, kept beside the
    // count of tares.
    fw.Execute(Bytes{0x12, 0x0F, 0x00, 0x1C, 0x27, 0x10, 0x01, 0x5E, 0x74, 0x07, 0xD0});
    const ChannelSetup ch2 = fw.Channel(2);
    EXPECT_EQ(ch2.sensorCode, 0x0F);
    EXPECT_TRUE(ch2.hasSensorParams);
    EXPECT_EQ(ch2.sensorParams, (std::array<int16_t, 3>{28, 10000, 350}));
    EXPECT_EQ(fw.Channel(4).tareValue, 2000);
    EXPECT_EQ(fw.Channel(4).tareCount, 1);
}

TEST(BoardFirmware, AnswersFromTheBench) {
    BoardFirmware fw(213);
    fw.Update([&](sim::BoardSettings& s) {
        for (int ch = 0; ch < 16; ++ch) s.RawCount(ch) = static_cast<int16_t>(ch * 0x101);
    });
    fw.Update([&](sim::BoardSettings& s) {
        s.AmbientTenths(1) = -200;
        s.firmwareVersion = 0x0123;
        s.productId = 0x4D2;
        s.StoreGageCal(2, 1.0, 0x1234);
    });
    Bytes group1;
    for (int ch = 8; ch < 16; ++ch) {
        group1.push_back(static_cast<uint8_t>(ch));
        group1.push_back(static_cast<uint8_t>(ch));
    }
    EXPECT_EQ(fw.Execute(Bytes{0x59}), group1);
    EXPECT_EQ(fw.Execute(Bytes{0x41}), (Bytes{0xFF, 0x38}));
    EXPECT_EQ(fw.Execute(Bytes{0xF0, 0x05, 0x00}), (Bytes{0x01, 0x23}));
    EXPECT_EQ(fw.Execute(Bytes{0xF0, 0x04, 0x00}), (Bytes{0x04, 0xD2}));
    EXPECT_EQ(fw.Execute(Bytes{0x82}), (Bytes{0x00, 0x00, 0x00, 0x81, 0x34, 0x12}));
}

TEST(BoardFirmware, GageCalibrationWriteIsReadBack) {
    BoardFirmware fw(210);
    fw.Execute(Bytes{0x92, 0x00, 0x00, 0x00, 0x81, 0x34, 0x12});
    EXPECT_EQ(fw.Execute(Bytes{0x82}), (Bytes{0x00, 0x00, 0x00, 0x81, 0x34, 0x12}));
    double value = 0;
    int16_t word = 0;
    fw.GageCalStorage(2, value, word);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(word, 0x1234);

    fw.Update([&](sim::BoardSettings& s) { s.gageCalWritable = false; });
    fw.Execute(Bytes{0x92, 0x00, 0x00, 0x00, 0x82, 0x00, 0x00});
    fw.GageCalStorage(2, value, word);
    EXPECT_EQ(value, 1.0) << "a write-protected store keeps its value";
}

TEST(BoardFirmware, CalibrateEchoesTheCountUnlessAnswered) {
    BoardFirmware fw(210);
    EXPECT_EQ(fw.Execute(Bytes{0xE0, 0x03, 0x04, 0xD2}), (Bytes{0xD2, 0x04}));
    EXPECT_EQ(fw.LastCalibrate().count, 1234);
    EXPECT_EQ(fw.LastCalibrate().mode, 3);
    fw.Update([&](sim::BoardSettings& s) { s.calibrateAnswer = sim::CalibrateAnswer{-1, 2.5}; });
    EXPECT_EQ(fw.Execute(Bytes{0xE1, 0x03, 0x00, 0x10}), (Bytes{0xFF, 0xFF}));
    const WireFloatBytes f = EncodeWireFloat(2.5);
    EXPECT_EQ(fw.Execute(Bytes{0xE1, 0x01, 0x00, 0x10}), (Bytes(f.begin(), f.end())));
    EXPECT_EQ(fw.LastCalibrate().channel, 1);
}

TEST(BoardFirmware, DiagnosticFunctionsAnswerTheirConfiguredBytes) {
    BoardFirmware fw(210);
    fw.Update([&](sim::BoardSettings& s) { s.DiagnosticReply(0x10) = {1, 2, 3}; });
    EXPECT_EQ(fw.Execute(Bytes{0xF2, 0x10, 0x20}), (Bytes{1, 2, 3}));
    EXPECT_EQ(fw.LastDiagnostic().channel, 2);
    EXPECT_EQ(fw.LastDiagnostic().parameter, 0x20);
    EXPECT_TRUE(fw.Execute(Bytes{0xF2, 0x11, 0x20}).empty());
}

TEST(BoardFirmware, ResetShowsBusyThenRestoresPowerOnState) {
    BoardFirmware fw(210);
    // Changes a sensor type and the 50 Hz mode so the checks after the reset have something to see
    // restored.
    fw.Execute(Bytes{0x13, 0x14, 0x48});
    fw.WriteData(0x05);  // leaves a reply waiting
    ASSERT_EQ(fw.ReadStatus(), Ready | ReplyWaiting);
    fw.WriteControl(0);
    EXPECT_EQ(fw.ReadStatus(), ResetBusy);
    EXPECT_EQ(fw.ReadStatus(), ResetBusy);
    // Busy lasts for two status reads. The third shows Ready alone, so the reply that was waiting
    // has gone with the reset.
    EXPECT_EQ(fw.ReadStatus(), Ready);
    EXPECT_EQ(fw.Channel(3).sensorCode, 0x00);
    EXPECT_FALSE(fw.Modes().reject50Hz);
    EXPECT_EQ(fw.Counters().resets, 1);
}

TEST(BoardFirmware, ResetFaults) {
    BoardFirmware never(210);
    never.Update([&](sim::BoardSettings& s) { s.fault = FirmwareFault::ResetNeverClears; });
    never.WriteControl(0);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(never.ReadStatus(), ResetBusy);

    BoardFirmware ignored(210);
    ignored.Update([&](sim::BoardSettings& s) { s.fault = FirmwareFault::ResetIgnored; });
    ignored.WriteControl(0);
    EXPECT_EQ(ignored.ReadStatus(), Ready);
    EXPECT_EQ(ignored.Counters().resets, 0);
}

TEST(BoardFirmware, AbsentBoardsReadAllOnesOrAllZeros) {
    struct Case {
        FirmwareFault fault;
        uint8_t value;
    };
    for (const Case& c : {Case{FirmwareFault::NoBoard, 0xFF}, Case{FirmwareFault::StuckLow, 0x00}}) {
        BoardFirmware fw(210);
        fw.Update([&](sim::BoardSettings& s) { s.fault = c.fault; });
        fw.WriteData(0x05);
        fw.WriteControl(0);
        EXPECT_EQ(fw.ReadStatus(), c.value);
        EXPECT_EQ(fw.ReadData(), c.value);
        EXPECT_EQ(fw.ReplyByte(0), c.value);
        EXPECT_TRUE(fw.Commands().empty());
        EXPECT_TRUE(fw.Execute(Bytes{0x05}).empty());
    }
}

TEST(BoardFirmware, DelaysAreCountedInStatusReads) {
    BoardFirmware fw(210);
    fw.Update([&](sim::BoardSettings& s) {
        s.readyDelay = 3;
        s.replyDelay = 2;
    });
    fw.WriteData(0x01);
    // Both holds run at once: the reply shows after two reads, the ready
    // bit after three.
    EXPECT_EQ(fw.ReadStatus(), 0);
    EXPECT_EQ(fw.ReadStatus(), 0);
    EXPECT_EQ(fw.ReadStatus(), ReplyWaiting);
    EXPECT_EQ(fw.ReadStatus(), Ready | ReplyWaiting);
}

TEST(BoardFirmware, SlowFaultsHoldTheirBit) {
    BoardFirmware ready(210);
    ready.Update([&](sim::BoardSettings& s) { s.fault = FirmwareFault::SlowReady; });
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(ready.ReadStatus() & Ready, 0);
    ready.WriteData(0x01);
    EXPECT_EQ(ready.Counters().protocolViolations, 1) << "a byte written while not ready is lost";
    EXPECT_TRUE(ready.Commands().empty());

    BoardFirmware reply(210);
    reply.Update([&](sim::BoardSettings& s) { s.fault = FirmwareFault::SlowReply; });
    reply.WriteData(0x01);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(reply.ReadStatus(), Ready);
    reply.Update([&](sim::BoardSettings& s) { s.fault = FirmwareFault::None; });
    EXPECT_EQ(reply.ReadStatus(), Ready | ReplyWaiting) << "the late reply is still there";
}

TEST(BoardFirmware, MailboxRunsWholeCommandsAndReplacesTheReply) {
    BoardFirmware fw(321);
    fw.Update([&](sim::BoardSettings& s) {
        s.RawCount(1) = 0x0102;
        s.RawCount(2) = 0x0304;
    });
    fw.RunCommand(Bytes{0x01});
    EXPECT_EQ(fw.ReadStatus(), Ready | ReplyWaiting);
    fw.RunCommand(Bytes{0x02});  // not acknowledged: the new reply overwrites the area
    EXPECT_EQ(fw.ReplyByte(0), 0x03);
    EXPECT_EQ(fw.ReplyByte(1), 0x04);
    fw.AcknowledgeReply();
    EXPECT_EQ(fw.ReadStatus(), Ready);

    fw.RunCommand(Bytes{0x13, 0x14, 0xD0});  // a span cut short after its first byte
    EXPECT_EQ(fw.Channel(3).sensorCode, 0x14);
    EXPECT_EQ(fw.Counters().incompleteCommands, 1);
    EXPECT_EQ(fw.Commands().size(), 3u);
}

TEST(BoardFirmware, ModuleOfAnIoNetUnitHasEightChannels) {
    // The second argument sets the channel count. Group 0 then answers eight counts of two bytes,
    // 16 in all, and 0x59 is treated as an unknown byte and not as a command with an empty reply.
    BoardFirmware module(430, 8);
    EXPECT_EQ(module.ChannelCount(), 8);
    EXPECT_EQ(module.Execute(Bytes{0x58}).size(), 16u);
    EXPECT_TRUE(module.Execute(Bytes{0x59}).empty()) << "group 1 is not on an eight-channel module";
    EXPECT_EQ(module.Counters().unknownBytes, 1);
}

}  // namespace
}  // namespace pelmora::sim
