// The boards' number formats: WireFloat, 16-bit integers both ways round,
// and the saturating double-to-count step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/RecordingBoard.h"
#include "src/convert/WireFormat.h"

namespace pelmora {
namespace {

TEST(WireFloat, DecodesTheFirmwareFormat) {
    struct Case { WireFloatBytes bytes; double expected; };
    // The first three bytes are the mantissa, low byte first, with the sign in the top bit of the
    // third and a leading 1 that is not stored. The fourth is the exponent plus 129. For 5.0, 0x83
    // gives 2 to the power 2 and 0x20 gives the fraction 0.25, so 1.25 * 4.
    const Case cases[] = {
        {{0x00, 0x00, 0x00, 0x81}, 1.0},
        {{0x00, 0x00, 0x80, 0x81}, -1.0},
        {{0x00, 0x00, 0x20, 0x83}, 5.0},
        {{0x00, 0x00, 0x00, 0x80}, 0.5},
        {{0x00, 0x00, 0x00, 0x00}, 0.0},
        {{0x00, 0x00, 0x00, 0x1B}, 0.0},               // exponent 27: below the range
        {{0xFF, 0xFF, 0xFF, 0x1B}, 0.0},
        {{0x00, 0x00, 0x00, 0x1C}, std::ldexp(1.0, -101)},
        {{0xFF, 0xFF, 0x7F, 0xE4}, std::ldexp(16777215.0, 76)},  // about 1.2676505e30
        {{0x00, 0x00, 0x00, 0xE5}, 1.33e36},           // above the range: a fixed huge value
        {{0x00, 0x00, 0x80, 0xE5}, -1.33e36},
        {{0xCC, 0xCC, 0x4C, 0x7D}, 0.09999999403953552},
        {{0x78, 0xE9, 0x76, 0x87}, 123.45599365234375},
    };
    for (const Case& c : cases) {
        // The bytes are turned into int because a stream would print a uint8_t as a character.
        EXPECT_EQ(DecodeWireFloat(c.bytes), c.expected)
            << std::hex << int{c.bytes[0]} << ' ' << int{c.bytes[1]} << ' ' << int{c.bytes[2]} << ' ' << int{c.bytes[3]};
    }
    // One mantissa step at this size is about 7.6e22, so the tolerance of 1e23 allows little more
    // than a single step.
    EXPECT_NEAR(DecodeWireFloat({0xFF, 0xFF, 0x7F, 0xE4}), 1.2676505e30, 1e23);
}

TEST(WireFloat, EncodesByTruncatingTheMantissa) {
    struct Case { double x; WireFloatBytes expected; };
    const double inf = std::numeric_limits<double>::infinity();
    // The mantissa of 0.1 goes on as CC CC CC, so rounding would end in CD where truncation gives
    // CC. The encoder also covers more than the decoder: 2 to the power 100 gets exponent 0xE5,
    // which reads back as 1.33e36.
    const Case cases[] = {
        {1.0, {0x00, 0x00, 0x00, 0x81}},
        {-5.0, {0x00, 0x00, 0xA0, 0x83}},
        {-0.5, {0x00, 0x00, 0x80, 0x80}},
        {0.0, {0x00, 0x00, 0x00, 0x00}},
        {-0.0, {0x00, 0x00, 0x00, 0x00}},
        {1e-40, {0x00, 0x00, 0x00, 0x00}},
        {0.1, {0xCC, 0xCC, 0x4C, 0x7D}},
        {123.456, {0x78, 0xE9, 0x76, 0x87}},
        {std::ldexp(1.0, 100), {0x00, 0x00, 0x00, 0xE5}},
        {std::ldexp(1.0, -127), {0x00, 0x00, 0x00, 0x02}},
        // Beyond the exponent byte: the largest WireFloat of the same sign.
        {std::ldexp(1.0, 127), {0xFF, 0xFF, 0x7F, 0xFF}},
        {-std::ldexp(1.0, 127), {0xFF, 0xFF, 0xFF, 0xFF}},
        {std::ldexp(1.0, 126), {0x00, 0x00, 0x00, 0xFF}},  // still fits
        {1e300, {0xFF, 0xFF, 0x7F, 0xFF}},
        {inf, {0xFF, 0xFF, 0x7F, 0xFF}},
        {-inf, {0xFF, 0xFF, 0xFF, 0xFF}},
        {std::numeric_limits<double>::quiet_NaN(), {0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeWireFloat(c.x), c.expected) << c.x;
}

TEST(WireFloat, RoundTripLosesAtMostOnePartIn2To23TowardZero) {
    // The samples stay within what the decoder reads back, from 2 to the power -101 to just under
    // 2 to the power 100. Outside it a value returns as 0 or 1.33e36 and the bounds below fail.
    const double samples[] = {1.0, -1.0, 0.1, -0.1, 3.14159265358979, 123.456, -98765.4321,
                              1e-30, -1e-30, 1e29, -1e29, 7.0 / 3.0, std::ldexp(1.0, -101), std::ldexp(0.999, 100)};
    for (double x : samples) {
        const double back = DecodeWireFloat(EncodeWireFloat(x));
        EXPECT_EQ(std::signbit(back), std::signbit(x)) << x;
        EXPECT_LE(std::fabs(back), std::fabs(x)) << x;
        // Truncation loses less than one unit of the 23rd fraction bit. For 0.1 the loss is about
        // 6.0e-9, and 1.2e-8 is allowed.
        EXPECT_LE(std::fabs(x - back), std::fabs(x) * std::ldexp(1.0, -23)) << x;
    }
}

TEST(SaturateToInt16, SaturatesAndTruncates) {
    struct Case { double x; int16_t expected; };
    // NaN goes to the lowest count here, whereas EncodeWireFloat turns it into zero. Fractions are
    // cut toward zero, so -1.9 gives -1 and not -2.
    const Case cases[] = {
        {40000.0, 32767}, {32767.0, 32767}, {32767.9, 32767}, {-40000.0, -32768}, {-32768.0, -32768},
        {-32768.5, -32768}, {1.9, 1}, {-1.9, -1}, {0.0, 0}, {-0.4, 0},
        {std::numeric_limits<double>::quiet_NaN(), -32768},
        {std::numeric_limits<double>::infinity(), 32767}, {-std::numeric_limits<double>::infinity(), -32768},
    };
    for (const Case& c : cases) EXPECT_EQ(SaturateToInt16(c.x), c.expected) << c.x;
}

// The board-side readers and writers work at the reply cursor and PutByte.
TEST(BoardCodecs, SixteenBitBothWaysRound) {
    auto board = test::RecordingBoard::OfType(210);
    board.QueueReply({0x12, 0x34, 0x12, 0x34});
    board.BeginCommand();
    // The reply length is asked for between beginning and sending the command, and the readers run
    // only after the send.
    board.ReceiveReply(4);
    board.SendCommand();
    EXPECT_EQ(board.ReadBE16(), 0x1234);
    // Both readers share one cursor, so this one takes the second pair of bytes, 12 34 again, and
    // puts the low byte first.
    EXPECT_EQ(board.ReadLE16(), 0x3412);

    board.BeginCommand();
    board.WriteBE16(0x1234);
    board.WriteLE16(0x1234);
    board.WriteWireFloat(-5.0);
    EXPECT_EQ(board.Sent(), (std::vector<uint8_t>{0x12, 0x34, 0x34, 0x12, 0x00, 0x00, 0xA0, 0x83}));
}

TEST(BoardCodecs, ReadersNeverLeaveTheReplyBuffer) {
    auto board = test::RecordingBoard::OfType(211);
    board.BeginCommand();
    // Ask for more than the buffer holds: the excess is dropped.
    board.ReceiveReply(1000);
    // The second request crosses the end: 2000 bytes are asked for in all, and only 500 of these
    // still fit.
    board.ReceiveReply(1000);
    board.SendCommand();
    for (int i = 0; i < 1600; ++i) board.ReadBE16();  // 3200 bytes asked for, 1500 there
    // The loop has used up the 1500 bytes after 750 reads. From then on a reader answers zero,
    // whatever its width or byte order.
    EXPECT_EQ(board.ReadWireFloat(), 0.0);
    EXPECT_EQ(board.ReadLE16(), 0);
}

}  // namespace
}  // namespace pelmora
