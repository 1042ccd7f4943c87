// The bytes every command of the common and gage command sets sends, and
// how each reply is decoded, on every opcode column: standard, 211,
// alternate and the placeholder's.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "src/board/FaultFlags.h"
#include "src/board/StatusWord.h"
#include "tests/support/RecordingBoard.h"

namespace pelmora {
namespace {

using test::RecordingBoard;
using Op = std::function<void(RecordingBoard&)>;

// Clearing the log first leaves just the op's own traffic in the returned string. Bytes sent by
// earlier setup, or by a previous Transaction on the same board, never reach the comparison.
std::string Transaction(RecordingBoard& board, const Op& op) {
    board.ClearLog();
    op(board);
    return board.Log();
}

// One row of the byte table. The name also becomes part of the test's name, and an empty expected
// string means that the op must send nothing at all, not even an empty transaction.
struct CommandCase {
    const char* name;
    int16_t type;
    Op op;
    const char* expected;  // the recorded transaction
};

// Writes the record directly. The cases call this inside their op, after the log was cleared, so
// SetSensorType here would put its own bytes in front of the ones under test.
void PrepareType26(RecordingBoard& b) { b.Record(0).sensorType = 26; }

const CommandCase Cases[] = {
    // Standard column (213: 16 channels, two groups).
    {"read all", 213, [](RecordingBoard& b) { b.ReadAllChannels(); }, "begin g0 58 r16 g1 59 r16 send"},
    {"read one", 213, [](RecordingBoard& b) { b.ReadRawChannel(5); }, "begin c5 05 r2 send"},
    {"read last channel", 213, [](RecordingBoard& b) { b.ReadRawChannel(15); }, "begin c15 0F r2 send"},
    {"sensor data", 213, [](RecordingBoard& b) { b.GetSensorData(9); }, "begin c9 09 r2 send"},
    {"ambient group 1", 213, [](RecordingBoard& b) { b.GetAmbientTemp(1); }, "begin g1 41 r2 send"},
    {"sensor type 42", 210, [](RecordingBoard& b) { b.SetSensorType(3, 42); }, "begin c3 13 14 send"},
    {"sensor type 3 on 212", 212, [](RecordingBoard& b) { b.SetSensorType(3, 3); }, "begin c3 13 21 send"},
    {"filter", 213, [](RecordingBoard& b) { b.SetFilter(2, 7); }, "begin c2 62 07 send"},
    {"fail mode on", 213, [](RecordingBoard& b) { b.SetFailMode(10, true); }, "begin g1 51 FF send"},
    {"fail mode off", 213, [](RecordingBoard& b) { b.SetFailMode(10, false); }, "begin g1 51 00 send"},
    {"50 Hz", 213, [](RecordingBoard& b) { b.SetReject50Hz(); }, "begin m0 48 send"},
    {"high speed", 213, [](RecordingBoard& b) { b.SetHiSpeedMode(); }, "begin m0 F0 08 00 send"},
    {"standby on", 213, [](RecordingBoard& b) { b.SetLoPwrStandby(true); }, "begin m0 43 send"},
    {"standby off", 213, [](RecordingBoard& b) { b.SetLoPwrStandby(false); }, "begin m0 42 send"},
    {"firmware version", 213, [](RecordingBoard& b) { b.GetFWVersion(); }, "begin m0 F0 05 00 r2 send"},
    {"product id", 213, [](RecordingBoard& b) { b.GetProductID(); }, "begin F0 04 00 r2 send"},
    {"diagnostic", 213,
     [](RecordingBoard& b) {
         // The buffer needs room for the three bytes requested, since the reply is copied into it.
         std::array<uint8_t, 3> buf{};
         b.Diagnostic(2, 0x10, 0x20, 3, buf);
     },
     "begin c2 F2 10 20 r3 send"},
    {"diagnostic without reply", 213,
     [](RecordingBoard& b) {
         std::array<uint8_t, 3> buf{};
         // Length 0 leaves out the read, so the transaction ends after the two argument bytes.
         b.Diagnostic(2, 0x10, 0x20, 0, buf);
     },
     "begin c2 F2 10 20 send"},
    {"diagnostic 200 is -56", 213,
     [](RecordingBoard& b) {
         std::array<uint8_t, 3> buf{};
         // The length counts as a signed byte. 200 is 0xC8, which reads as -56, and a length that
         // isn't positive asks for no reply. So the three-byte buffer is never filled beyond its
         // end.
         b.Diagnostic(2, 0x10, 0x20, 200, buf);
     },
     "begin c2 F2 10 20 send"},
    {"coefficients", 213, [](RecordingBoard& b) { b.SetCoefficients(1, 1.0, -5.0, 0.5); },
     "begin c1 C1 00 00 00 81 00 00 A0 83 00 00 00 80 send"},
    {"get gage cal", 213,
     [](RecordingBoard& b) {
         double v = 0;
         int16_t w = 0;
         // The six reply bytes are a four-byte value followed by a two-byte word, read in one go.
         b.GetGageCal(4, v, w);
     },
     "begin c4 84 r6 send"},
    {"gage span", 213, [](RecordingBoard& b) { b.SetGageSpan(0, 1000); }, "begin c0 D0 03 E8 send"},
    {"gage tare", 213, [](RecordingBoard& b) { b.SetGageTare(0); }, "begin c0 70 send"},
    {"gage zero", 213, [](RecordingBoard& b) { b.SetGageZero(0); }, "begin c0 B0 send"},
    {"calibrate word mode", 213,
     [](RecordingBoard& b) {
         PrepareType26(b);
         // Type 26 has one unit per count, so 1234.0 becomes 0x04D2, sent high byte first. Mode 3
         // answers with a two-byte word, while modes 0, 1 and 2 in this table read four bytes.
         b.Calibrate(0, 3, 1234.0);
     },
     "begin c0 E0 03 04 D2 r2 send"},
    {"calibrate saturates", 213, [](RecordingBoard& b) {
         // At 0.001 per count, 40.0 would be 40000 counts, more than a signed 16-bit word holds.
         // The count stops at 32767, sent as 7F FF, instead of wrapping to a negative number.
         b.Record(0).sensorType = 0;
         b.Calibrate(0, 1, 40.0);
     },
     "begin c0 E0 01 7F FF r4 send"},
    {"calibrate curve type uses its plain scale", 213,
     [](RecordingBoard& b) {
         // Type 42 is read through a curve, but the calibration target is turned into counts by a
         // plain factor of 0.125: 10.0 / 0.125 is 80, or 0x50.
         b.Record(0).sensorType = 42;
         b.Calibrate(0, 1, 10.0);
     },
     "begin c0 E0 01 00 50 r4 send"},
    {"calibrate mode compared by low byte", 213,
     [](RecordingBoard& b) {
         PrepareType26(b);
         // The low byte of 0x103 is 3, so the transaction is that of mode 3, with its two-byte
         // reply. At one unit per count, 1.0 is sent as 00 01.
         b.Calibrate(0, static_cast<uint8_t>(0x103), 1.0);
     },
     "begin c0 E0 03 00 01 r2 send"},

    // 211 column: 32 channels, four groups, no gage commands.
    {"211 read all", 211, [](RecordingBoard& b) { b.ReadAllChannels(); },
     "begin g0 68 r16 g1 69 r16 g2 6A r16 g3 6B r16 send"},
    {"211 fail mode", 211, [](RecordingBoard& b) { b.SetFailMode(10, true); }, "begin g1 81 FF send"},
    {"211 ambient", 211, [](RecordingBoard& b) { b.GetAmbientTemp(1); }, "begin g1 61 r2 send"},
    {"211 sensor type", 211, [](RecordingBoard& b) { b.SetSensorType(31, 5); }, "begin c31 3F 16 send"},
    {"211 filter", 211, [](RecordingBoard& b) { b.SetFilter(1, 3); }, "begin c1 A1 03 send"},
    {"211 50 Hz", 211, [](RecordingBoard& b) { b.SetReject50Hz(); }, "begin m0 64 send"},
    {"211 high speed", 211, [](RecordingBoard& b) { b.SetHiSpeedMode(); }, "begin m0 E0 08 00 send"},
    {"211 standby", 211, [](RecordingBoard& b) { b.SetLoPwrStandby(true); }, "begin m0 63 send"},
    {"211 version", 211, [](RecordingBoard& b) { b.GetFWVersion(); }, "begin m0 E0 05 00 r2 send"},
    {"211 diagnostic", 211,
     [](RecordingBoard& b) {
         std::array<uint8_t, 1> buf{};
         b.Diagnostic(3, 1, 2, 1, buf);
     },
     "begin c3 E3 01 02 r1 send"},
    {"211 calibrate", 211, [](RecordingBoard& b) { b.Calibrate(2, 0, 0.0); }, "begin c2 C2 00 00 00 r4 send"},
    {"211 no tare", 211, [](RecordingBoard& b) { b.SetGageTare(0); }, ""},
    {"211 no zero", 211, [](RecordingBoard& b) { b.SetGageZero(0); }, ""},
    {"211 no span", 211, [](RecordingBoard& b) { b.SetGageSpan(0, 5); }, ""},
    {"211 no gage cal", 211, [](RecordingBoard& b) { b.SetGageCal(0, 1.0, 5); }, ""},
    {"211 no coefficients", 211, [](RecordingBoard& b) { b.SetCoefficients(0, 1, 2, 3); }, ""},
    {"211 sensor type 19 unsupported", 211, [](RecordingBoard& b) { b.SetSensorType(0, 19); }, ""},

    // Alternate column (541: 16 channels): the common commands under its opcodes.
    {"alt read all", 541, [](RecordingBoard& b) { b.ReadAllChannels(); }, "begin g0 90 r16 g1 91 r16 send"},
    {"alt 50 Hz", 541, [](RecordingBoard& b) { b.SetReject50Hz(); }, "begin m0 80 send"},
    {"alt ambient", 541, [](RecordingBoard& b) { b.GetAmbientTemp(1); }, "begin g1 41 r2 send"},
    {"alt fail mode", 541, [](RecordingBoard& b) { b.SetFailMode(15, true); }, "begin g1 51 FF send"},
    {"alt filter", 541, [](RecordingBoard& b) { b.SetFilter(15, 9); }, "begin c15 6F 09 send"},
    {"alt standby off", 541, [](RecordingBoard& b) { b.SetLoPwrStandby(false); }, "begin m0 42 send"},
    {"alt calibrate", 541, [](RecordingBoard& b) { b.Calibrate(1, 2, 0.5); }, "begin c1 E1 02 03 E8 r4 send"},

    // Bad channels and groups send nothing, on any column.
    {"channel 16 of 16", 213, [](RecordingBoard& b) { b.ReadRawChannel(16); }, ""},
    {"channel -1", 213, [](RecordingBoard& b) { b.GetSensorData(-1); }, ""},
    {"sensor type on bad channel", 213, [](RecordingBoard& b) { b.SetSensorType(16, 2); }, ""},
    {"filter on bad channel", 213, [](RecordingBoard& b) { b.SetFilter(-1, 2); }, ""},
    {"fail mode on bad channel", 213, [](RecordingBoard& b) { b.SetFailMode(16, true); }, ""},
    {"calibrate on bad channel", 213, [](RecordingBoard& b) { b.Calibrate(16, 3, 1.0); }, ""},
    {"gage span on bad channel", 213, [](RecordingBoard& b) { b.SetGageSpan(16, 1); }, ""},
    {"gage cal on bad channel", 213, [](RecordingBoard& b) { b.SetGageCal(-1, 1.0, 1); }, ""},
    {"ambient group 2 of 2", 213, [](RecordingBoard& b) { b.GetAmbientTemp(2); }, ""},
    {"ambient group -1", 213, [](RecordingBoard& b) { b.GetAmbientTemp(-1); }, ""},
    {"211 ambient group 4", 211, [](RecordingBoard& b) { b.GetAmbientTemp(4); }, ""},
    // 0x62 and 0x63 are the 211's standby off and on.
    {"211 ambient group 2", 211, [](RecordingBoard& b) { b.GetAmbientTemp(2); }, ""},
    {"211 ambient group 3", 211, [](RecordingBoard& b) { b.GetAmbientTemp(3); }, ""},
    {"sensor type 44", 210, [](RecordingBoard& b) { b.SetSensorType(0, 44); }, ""},
    {"sensor type 35", 210, [](RecordingBoard& b) { b.SetSensorType(0, 35); }, ""},
    {"sensor type -1", 210, [](RecordingBoard& b) { b.SetSensorType(0, -1); }, ""},
    {"sensor type 0 on 430", 430, [](RecordingBoard& b) { b.SetSensorType(0, 0); }, ""},
    {"diagnostic on bad channel", 213,
     [](RecordingBoard& b) {
         std::array<uint8_t, 3> buf{};
         b.Diagnostic(16, 1, 2, 3, buf);
     },
     ""},
};

// Takes its parameter from the table above, so a new command or column needs a row there and no
// new test body.
class CommandBytes : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandBytes, SendsExactlyThis) {
    const CommandCase& c = GetParam();
    // A new board for each row matters because the 50 Hz and high speed commands are sent only
    // once per board until a reset. On a shared board a later row could find its command already
    // sent and record nothing.
    auto board = RecordingBoard::OfType(c.type);
    // No row queues a reply, so this checks only what goes out. The values decoded from replies
    // are checked by the Decoding tests.
    EXPECT_EQ(Transaction(board, c.op), c.expected);
}

// The generator gives readable names in place of gtest's running numbers. The names must stay
// unique after the replacement below, as gtest refuses duplicates within a suite; two names that
// differ only in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(AllColumns, CommandBytes, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<CommandCase>& param) {
                             std::string name = param.param.name;
                             for (char& ch : name) {
                                 // gtest accepts letters, digits and underscores in a name, so "50
                                 // Hz" becomes "50_Hz". The cast is needed because isalnum is
                                 // undefined for negative char values.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

// The placeholder's column: no channels and no groups, so nothing that
// takes a channel or a group goes anywhere, and the unsupported gage
// query answers 0.0 and 0 without sending.
TEST(NullColumn, NoChannelOperationSends) {
    RecordingBoard board(0, 0, NullOpcodes, NullSensorCodes);
    // With no channels even index 0 is out of range, so the ops pass 0 throughout: the smallest
    // index that would be valid on a board with channels.
    const Op ops[] = {
        [](RecordingBoard& b) { b.ReadRawChannel(0); },
        [](RecordingBoard& b) { b.GetSensorData(0); },
        [](RecordingBoard& b) { b.GetAmbientTemp(0); },
        [](RecordingBoard& b) { b.SetSensorType(0, 2); },
        [](RecordingBoard& b) { b.SetFilter(0, 1); },
        [](RecordingBoard& b) { b.SetFailMode(0, true); },
        [](RecordingBoard& b) { b.Calibrate(0, 3, 1.0); },
        [](RecordingBoard& b) { b.SetGageSpan(0, 1); },
        [](RecordingBoard& b) { b.SetGageCal(0, 1.0, 1); },
        [](RecordingBoard& b) {
            std::array<uint8_t, 2> buf{};
            b.Diagnostic(0, 1, 2, 2, buf);
        },
    };
    // One board serves all these ops, since Transaction clears the log before each of them.
    for (const Op& op : ops) EXPECT_EQ(Transaction(board, op), "");
    // Nines rather than zeros, so that a zero written by mistake would show.
    std::array<double, 4> values{9, 9, 9, 9};
    // Reading everything takes no channel that could be rejected. The transaction is still opened
    // and closed, but the loop over groups has nothing to add, so no reply is read and the output
    // keeps its contents.
    EXPECT_EQ(Transaction(board, [&](RecordingBoard& b) { b.GetAllSensors(values); }), "begin send");
    EXPECT_EQ(values, (std::array<double, 4>{9, 9, 9, 9}));
}

TEST(Decoding, ReadAllOn211GivesThirtyTwoCountsInChannelOrder) {
    auto board = RecordingBoard::OfType(211);
    std::vector<uint8_t> reply;
    for (int ch = 0; ch < 32; ++ch) {
        // The counts run from -5000 to 26000, which fits a signed 16-bit value and covers both
        // signs. Each channel has a different count, so a swapped channel or group shows up at
        // once.
        const auto count = static_cast<uint16_t>(ch * 1000 - 5000);
        // Readings arrive high byte first: -5000 is 0xEC78, so channel 0 contributes EC and then
        // 78.
        reply.push_back(static_cast<uint8_t>(count >> 8));
        reply.push_back(static_cast<uint8_t>(count & 0xFF));
    }
    board.QueueReply(reply);
    // Two channels get other types, written into their records directly, while the rest keep the
    // default of 0.0005 per count. A conversion that used one type for the whole board would fail
    // here.
    board.Record(1).sensorType = 0;   // 0.001 per count
    board.Record(31).sensorType = 26;  // 1.0 per count
    std::array<double, 32> values{};
    board.GetAllSensors(values);
    // The four groups of eight channels share a single transaction, so the 64 reply bytes are
    // queued as one block.
    EXPECT_EQ(board.Transactions(), 1);
    // Comparing for equality works because the expected side is the same single multiplication of
    // count and scale.
    EXPECT_EQ(values[0], -5000 * 0.0005);
    EXPECT_EQ(values[1], -4000 * 0.001);
    EXPECT_EQ(values[17], 12000 * 0.0005);
    EXPECT_EQ(values[31], 26000.0);

    // The first read used up its reply, so the same bytes are queued again. The raw read must
    // return the plain counts even for channels 1 and 31, whose types were changed.
    board.QueueReply(reply);
    std::array<int16_t, 32> raw{};
    board.ReadAllRaw(raw);
    for (int ch = 0; ch < 32; ++ch) EXPECT_EQ(raw[static_cast<std::size_t>(ch)], ch * 1000 - 5000);
}

TEST(Decoding, SingleReplies) {
    // Expected is a double for all rows, so integer results such as the version are widened.
    // Integers of 16 bits convert exactly, and equality remains valid.
    struct Case { const char* name; std::vector<uint8_t> reply; std::function<double(RecordingBoard&)> op; double expected; };
    const Case cases[] = {
        {"ambient -20", {0xFF, 0x38}, [](RecordingBoard& b) { return b.GetAmbientTemp(0); }, -20.0},
        {"ambient 25", {0x00, 0xFA}, [](RecordingBoard& b) { return b.GetAmbientTemp(0); }, 25.0},
        {"version 291", {0x01, 0x23}, [](RecordingBoard& b) { return b.GetFWVersion(); }, 291},
        {"version negative", {0x80, 0x01}, [](RecordingBoard& b) { return b.GetFWVersion(); }, -32767},
        {"product -1", {0xFF, 0xFF}, [](RecordingBoard& b) { return b.GetProductID(); }, -1},
        {"raw -1", {0xFF, 0xFF}, [](RecordingBoard& b) { return b.ReadRawChannel(0); }, -1},
        {"sensor data type 2", {0x07, 0xD0}, [](RecordingBoard& b) { return b.GetSensorData(0); }, 1.0},
        {"calibrate word", {0xD2, 0x04}, [](RecordingBoard& b) { b.Record(0).sensorType = 26; return b.Calibrate(0, 3, 1234.0); }, 1234.0},
        {"calibrate word -1", {0xFF, 0xFF}, [](RecordingBoard& b) { b.Record(0).sensorType = 26; return b.Calibrate(0, 3, 1234.0); }, -1.0},
        {"calibrate float", {0x00, 0x00, 0x20, 0x83}, [](RecordingBoard& b) { return b.Calibrate(0, 1, 1.0); }, 5.0},
        {"bad channel gives 0.0", {0x07, 0xD0}, [](RecordingBoard& b) { return b.GetSensorData(8); }, 0.0},
    };
    // Two byte orders meet in these rows. Sensor, ambient and version words come high byte first:
    // FF 38 is -200, which is -20.0 in tenths. Calibration words come low byte first: D2 04 is
    // 0x04D2, or 1234. In the four-byte value the last byte is the exponent and the top bit of the
    // byte before it is the sign, standing where the leading one is implied: 00 00 20 83 is 0.625
    // times 2 to the power 3, so 5.0.
    for (const Case& c : cases) {
        auto board = RecordingBoard::OfType(210);
        // The bad channel row queues 2000 as well, which would read as 1.0 on a good channel. Its
        // 0.0 therefore comes from the rejection, not from a missing reply.
        board.QueueReply(c.reply);
        EXPECT_EQ(c.op(board), c.expected) << c.name;
    }
}

// On type 211 the ambient opcode 0x60 ORed with group 2 or 3 is the
// board's standby off (0x62) or on (0x63): those groups answer 0.0 as a
// group beyond the board does, send nothing and leave the fault word and
// the modes alone; groups 0 and 1 read.
TEST(Decoding, Type211AmbientGroupsThatAreStandbyCommandsAreNotRead) {
    for (int16_t group : {int16_t{2}, int16_t{3}}) {
        auto board = RecordingBoard::OfType(211);
        board.SetLoPwrStandby(true);
        board.ClearLog();
        board.QueueReply({0x00, 0xFA});
        EXPECT_EQ(board.GetAmbientTemp(group), 0.0) << group;
        EXPECT_EQ(board.Log(), "") << group;
        EXPECT_EQ(board.FaultWord(), 0u) << group;
        EXPECT_EQ(board.Modes(), 0x0400) << group;
    }
    auto board = RecordingBoard::OfType(211);
    board.QueueReply({0x00, 0xFA});
    EXPECT_EQ(board.GetAmbientTemp(1), 25.0);
    EXPECT_EQ(board.Log(), "begin g1 61 r2 send");
}

TEST(Decoding, SensorTypeChoosesTheConversionOfItsChannel) {
    auto board = RecordingBoard::OfType(210);
    // SetSensorType does two things that have to agree: it tells the board and it stores the type
    // in the channel's record, which GetSensorData later uses to choose the conversion.
    board.SetSensorType(3, 42);
    EXPECT_EQ(board.Channel(3).sensorType, 42);
    // The neighbour still has the default type 2, so the change reached one record only.
    EXPECT_EQ(board.Channel(2).sensorType, 2);
    board.QueueReply({0x18, 0xB8});  // 6328: the bottom of curve A
    EXPECT_EQ(board.GetSensorData(3), -50.0);

    // Rejected types leave the record alone.
    board.SetSensorType(3, 35);
    board.SetSensorType(3, 44);
    // Had a rejected type been stored, later readings would be converted by a type that the board
    // was never told about.
    EXPECT_EQ(board.Channel(3).sensorType, 42);
}

TEST(Diagnostic, CopiesTheReplyOnlyWhenOneIsAskedFor) {
    auto board = RecordingBoard::OfType(213);
    // Four bytes are queued but three are asked for, and 0x55 marks the place after them, so
    // copying one byte too many would be seen.
    board.QueueReply({0xA1, 0xB2, 0xC3, 0xD4});
    std::array<uint8_t, 4> buf{0, 0, 0, 0x55};
    board.Diagnostic(2, 0x10, 0x20, 3, buf);
    EXPECT_EQ(buf, (std::array<uint8_t, 4>{0xA1, 0xB2, 0xC3, 0x55}));

    // As a signed byte these lengths are 0, -56, -1 and 0. None is positive, so nothing may be
    // copied, although 200 and 256 are well beyond the four-byte buffer.
    for (int32_t length : {0, 200, -1, 256}) {
        std::array<uint8_t, 4> untouched{1, 2, 3, 4};
        board.Diagnostic(2, 0x10, 0x20, length, untouched);
        EXPECT_EQ(untouched, (std::array<uint8_t, 4>{1, 2, 3, 4})) << length;
    }
}

TEST(GageCal, ReadsValueAndWordAndAnswersZeroWhereUnsupported) {
    auto board = RecordingBoard::OfType(210);
    // The value comes first, with its exponent byte last: 00 00 00 81 is 0.5 times 2, so 1.0. The
    // word follows low byte first, so 34 12 is 0x1234.
    board.QueueReply({0x00, 0x00, 0x00, 0x81, 0x34, 0x12});
    double value = 0;
    int16_t word = 0;
    board.GetGageCal(0, value, word);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(word, 0x1234);

    // Sevens tell the two refusals apart: a bad channel leaves them as they are, while a board
    // without gage commands overwrites them with zeros, as the 211 does below.
    value = 7;
    word = 7;
    board.GetGageCal(8, value, word);  // bad channel: outputs untouched
    EXPECT_EQ(value, 7);
    EXPECT_EQ(word, 7);

    auto b211 = RecordingBoard::OfType(211);
    b211.GetGageCal(0, value, word);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(word, 0);
    EXPECT_EQ(b211.Log(), "");
}

TEST(GageCal, WriteIsConfirmedByItsReadBack) {
    auto board = RecordingBoard::OfType(210);
    // This reply answers the read-back, not the write. It matches both the value and the word
    // written, so the first try is accepted and the log holds a single write and read pair.
    board.QueueReply({0x00, 0x00, 0x00, 0x81, 0x34, 0x12});
    const int64_t before = board.Clock().Peek();
    board.SetGageCal(2, 1.0, 0x1234);
    // Channel 2 is addressed once, before both transactions. They stay separate because the
    // settling pause has to fall between the write with 92 and the read-back with 82.
    EXPECT_EQ(board.Log(), "c2 begin 92 00 00 00 81 34 12 send begin 82 r6 send");
    EXPECT_GE(board.Clock().Peek() - before, 22);  // the settling pause ran on the board's clock
}

// The settling pause waits for the board to store the value, not for a
// byte: it sleeps until about a millisecond before its end.
TEST(GageCal, TheSettlingPauseSleeps) {
    auto board = RecordingBoard::OfType(210);
    const int64_t before = board.Clock().Peek();
    board.SetGageCal(2, 0.1, 0x1234);  // never confirmed: three writes, three pauses
    // Each try costs one transaction for the write and one for the read-back.
    EXPECT_EQ(board.Transactions(), 6);
    // Three pauses of 22 ms, each asleep for all but about its last millisecond, make roughly 63
    // ms. The lower bound allows a few clock readings of tolerance, and the upper bound shows that
    // the ends are not slept through.
    EXPECT_GE(board.Clock().Slept(), 3 * 19);
    EXPECT_LE(board.Clock().Slept(), 3 * 21);
    EXPECT_GE(board.Clock().Peek() - before, 3 * 22) << "each pause still lasts its 0.022 s";
}

TEST(GageCal, UnconfirmedWriteIsTriedThreeTimes) {
    struct Case { double value; int16_t word; std::vector<uint8_t> readBack; };
    // The read-back is compared exactly, value and word both. 0.1 has no exact four-byte form, so
    // even a board that stored it correctly returns a slightly smaller number and the write counts
    // as unconfirmed.
    const Case cases[] = {
        {0.1, 0x1234, {0xCC, 0xCC, 0x4C, 0x7D, 0x34, 0x12}},  // 0.1 reads back as 0.09999999403953552
        {1.0, 0x1234, {0x00, 0x00, 0x00, 0x81, 0x35, 0x12}},  // word differs
    };
    for (const Case& c : cases) {
        auto board = RecordingBoard::OfType(210);
        // One reply for each try, all alike, so that no attempt can succeed by accident.
        for (int i = 0; i < 3; ++i) board.QueueReply(c.readBack);
        board.SetGageCal(0, c.value, c.word);
        // Three writes and three read-backs, after which SetGageCal gives up and returns normally.
        EXPECT_EQ(board.Transactions(), 6) << c.value;
    }
}

TEST(Modes, OneWayModesAreSentOnceUntilReset) {
    auto board = RecordingBoard::OfType(213);
    EXPECT_EQ(Transaction(board, [](RecordingBoard& b) { b.SetReject50Hz(); }), "begin m0 48 send");
    // A mode that can only be switched on is not sent again while it is set. Standby can go both
    // ways, so its command goes out on every call, as the repeated pair below shows.
    EXPECT_EQ(Transaction(board, [](RecordingBoard& b) { b.SetReject50Hz(); }), "");
    EXPECT_EQ(Transaction(board, [](RecordingBoard& b) { b.SetHiSpeedMode(); }), "begin m0 F0 08 00 send");
    EXPECT_EQ(Transaction(board, [](RecordingBoard& b) { b.SetHiSpeedMode(); }), "");
    EXPECT_EQ(Transaction(board, [](RecordingBoard& b) { b.SetLoPwrStandby(true); }), "begin m0 43 send");
    EXPECT_EQ(Transaction(board, [](RecordingBoard& b) { b.SetLoPwrStandby(true); }), "begin m0 43 send");
    board.status = 0x80;
    // The low byte is the board's status and the bits above are the modes: 0x0200 high speed,
    // 0x0400 standby and 0x0800 50 Hz. Together with 0x80 that gives 0x0E80, and standby off
    // removes 0x0400.
    EXPECT_EQ(board.GetStatusFlags(), 0x0E80);
    EXPECT_EQ(Transaction(board, [](RecordingBoard& b) { b.SetLoPwrStandby(false); }), "begin m0 42 send");
    EXPECT_EQ(board.GetStatusFlags(), 0x0A80);

    // Gives the reset something to undo: a type other than the default, and several fault bits
    // besides the mode bits already set.
    board.SetSensorType(4, 26);
    board.Faults() = 0x87;
    EXPECT_EQ(Transaction(board, [](RecordingBoard& b) { b.ResetBoard(); }), "reset");
    EXPECT_EQ(board.Modes(), 0);
    // The reset clears the low fault bits but keeps the net fault.
    EXPECT_EQ(board.FaultWord(), FaultFlags::NetFault);
    EXPECT_EQ(board.Channel(4).sensorType, 2);
    // The reset also forgets that the mode was sent. Without that, the board would come back from
    // its reset without the 50 Hz setting and the call would send nothing.
    EXPECT_EQ(Transaction(board, [](RecordingBoard& b) { b.SetReject50Hz(); }), "begin m0 48 send");
}

TEST(Modes, EveryModuleGetsTheModeCommandInOneTransaction) {
    // This type has two modules, addressed as m0 and m1. A mode sent to one alone would leave half
    // of the channels in the old mode.
    auto board = RecordingBoard::OfType(431);
    EXPECT_EQ(Transaction(board, [](RecordingBoard& b) { b.SetHiSpeedMode(); }), "begin m0 F0 08 00 m1 F0 08 00 send");
    EXPECT_EQ(Transaction(board, [](RecordingBoard& b) { b.SetReject50Hz(); }), "begin m0 48 m1 48 send");
    EXPECT_EQ(Transaction(board, [](RecordingBoard& b) { b.SetLoPwrStandby(true); }), "begin m0 43 m1 43 send");
    // A query needs one answer, so it goes to module 0 only.
    EXPECT_EQ(Transaction(board, [](RecordingBoard& b) { b.GetFWVersion(); }), "begin m0 F0 05 00 r2 send");
}

}  // namespace
}  // namespace pelmora
