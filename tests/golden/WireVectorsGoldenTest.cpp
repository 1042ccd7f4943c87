// WireFloat vectors worked out by hand from the format (byte 0 the low
// mantissa bits, byte 2 the sign and the high mantissa bits, byte 3 the
// excess-128 exponent; a cut, not rounded, mantissa; zero below exponent 28
// and 1.33e36 above 228), through the board's own writer and reader: every
// value written in one command, every byte string read back from one reply.
// The codec's own cases in core/WireFormatTest.cpp are not repeated here.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "tests/support/RecordingBoard.h"

namespace pelmora::test {
namespace {

struct Vector {
    std::optional<double> written;  // the value that encodes as `bytes`; none: not an encoder's output
    std::array<uint8_t, 4> bytes;
    double readBack;                // what `bytes` decode to
};

double Pow2(int e) { return std::ldexp(1.0, e); }

const Vector Vectors[] = {
    {-1.0, {0x00, 0x00, 0x80, 0x81}, -1.0},
    {5.0, {0x00, 0x00, 0x20, 0x83}, 5.0},
    {0.5, {0x00, 0x00, 0x00, 0x80}, 0.5},
    {-5.0, {0x00, 0x00, 0xA0, 0x83}, -5.0},
    {-0.5, {0x00, 0x00, 0x80, 0x80}, -0.5},
    {-0.1, {0xCC, 0xCC, 0xCC, 0x7D}, -0.09999999403953552},
    {-123.456, {0x78, 0xE9, 0xF6, 0x87}, -123.45599365234375},
    // Each mantissa byte in its place.
    {1.0 + Pow2(-23), {0x01, 0x00, 0x00, 0x81}, 1.0 + Pow2(-23)},
    {1.0 + Pow2(-15), {0x00, 0x01, 0x00, 0x81}, 1.0 + Pow2(-15)},
    {1.0 + Pow2(-7), {0x00, 0x00, 0x01, 0x81}, 1.0 + Pow2(-7)},
    {1.9921875, {0x00, 0x00, 0x7F, 0x81}, 1.9921875},
    // Below the lowest mantissa bit: cut, not rounded.
    {1.0 + Pow2(-24), {0x00, 0x00, 0x00, 0x81}, 1.0},
    {1.0 - Pow2(-25), {0xFF, 0xFF, 0x7F, 0x80}, 1.0 - Pow2(-24)},
    // The ends of the decoded range, both signs.
    {(Pow2(24) - 1) * Pow2(76), {0xFF, 0xFF, 0x7F, 0xE4}, (Pow2(24) - 1) * Pow2(76)},
    {-(Pow2(24) - 1) * Pow2(76), {0xFF, 0xFF, 0xFF, 0xE4}, -(Pow2(24) - 1) * Pow2(76)},
    {Pow2(-101), {0x00, 0x00, 0x00, 0x1C}, Pow2(-101)},
    {-Pow2(-101), {0x00, 0x00, 0x80, 0x1C}, -Pow2(-101)},
    {-Pow2(100), {0x00, 0x00, 0x80, 0xE5}, -1.33e36},
    {std::nullopt, {0xFF, 0xFF, 0xFF, 0xE5}, -1.33e36},
    {std::nullopt, {0x00, 0x00, 0x80, 0x1B}, 0.0},
    // Below the decoded range the encoder still writes what the exponent
    // byte holds, down to exponent byte 1 (magnitudes from 2^-128); below
    // that, four zero bytes, mantissa and all.
    {Pow2(-127), {0x00, 0x00, 0x00, 0x02}, 0.0},
    {Pow2(-128), {0x00, 0x00, 0x00, 0x01}, 0.0},
    {3 * Pow2(-129), {0x00, 0x00, 0x40, 0x01}, 0.0},
    {3 * Pow2(-130), {0x00, 0x00, 0x00, 0x00}, 0.0},
};

TEST(GoldenWireFloat, BoardWritesEveryValueAsItsBytes) {
    auto board = RecordingBoard::OfType(210);
    std::vector<const Vector*> written;
    board.BeginCommand();
    for (const Vector& v : Vectors) {
        if (!v.written) continue;
        board.WriteWireFloat(*v.written);
        written.push_back(&v);
    }
    const std::vector<uint8_t> sent = board.Sent();
    ASSERT_EQ(sent.size(), 4 * written.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(int{sent[i]}, int{written[i / 4]->bytes[i % 4]})
            << "value " << *written[i / 4]->written << ", byte " << i % 4;
    }
}

TEST(GoldenWireFloat, BoardReadsEveryByteStringAsItsValue) {
    auto board = RecordingBoard::OfType(210);
    std::vector<uint8_t> reply;
    for (const Vector& v : Vectors) reply.insert(reply.end(), v.bytes.begin(), v.bytes.end());
    board.QueueReply(reply);
    board.BeginCommand();
    board.ReceiveReply(static_cast<int16_t>(reply.size()));
    board.SendCommand();
    for (const Vector& v : Vectors) {
        EXPECT_EQ(board.ReadWireFloat(), v.readBack)
            << std::hex << int{v.bytes[0]} << ' ' << int{v.bytes[1]} << ' ' << int{v.bytes[2]} << ' ' << int{v.bytes[3]};
    }
}

}  // namespace
}  // namespace pelmora::test
