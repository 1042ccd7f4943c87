// What arrives at an IoNet board's socket cannot hold a call: each try
// waits at most 0.2 s from its send whatever comes in meanwhile, and the
// pauses of the reset sleep instead of spinning.  On the stepping clock of
// the direct rig, which stands still between the arrivals it schedules.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/net/DirectIoNetBoard.h"
#include "src/board/FaultFlags.h"

namespace pelmora::test {
namespace {

constexpr uint32_t Foreign = 0x7F000009;

// A datagram of a 2-byte reply (GetSensorData's) under `sequence`.
Datagram TwoByteReply(uint16_t sequence) {
    return {static_cast<uint8_t>(sequence & 0xFF), static_cast<uint8_t>(sequence >> 8), 0x12, 0x34};
}

struct TrickleCase {
    const char* name;
    uint32_t from;
    uint16_t sequence;  // the first try's is 1
};

// A unit that answers nothing, while every 0.15 s for six seconds a
// datagram the board must discard arrives: the call still ends after its
// three windows of 0.2 s.
TEST(IoNetHostileTraffic, ATrickleOfDiscardedDatagramsDoesNotExtendTheWindows) {
    for (const TrickleCase& c : {TrickleCase{"stale sequence from the unit", DirectIoNetBoard::UnitAddress, 0},
                                 TrickleCase{"right sequence from another address", Foreign, 1}}) {
        SCOPED_TRACE(c.name);
        DirectIoNetBoard board(430, nullptr);
        const int64_t start = board.clock.Peek();
        for (int64_t t = 150; t <= 6000; t += 150) board.socket.incoming.emplace_back(TwoByteReply(c.sequence), c.from, start + t);

        EXPECT_EQ(board->GetSensorData(0), 0.0);
        EXPECT_EQ(board->FaultWord(), FaultFlags::NetFault);
        ASSERT_EQ(board.sent.size(), 3u);
        const int64_t took = board.clock.Peek() - start;
        EXPECT_GE(took, 600);
        EXPECT_LE(took, 620) << "three windows of 0.2 s, not the length of the trickle";
        for (std::size_t i = 1; i < 3; ++i) {
            const int64_t gap = board.sent[i].atMs - board.sent[i - 1].atMs;
            EXPECT_GE(gap, 200);
            EXPECT_LE(gap, 206);
        }
        EXPECT_FALSE(board.socket.incoming.empty()) << "the rest of the trickle was never waited for";
    }
}

// Discarded datagrams inside a window are read and dropped; the true reply
// behind them is still taken within that window.
TEST(IoNetHostileTraffic, TheTrueReplyBehindDiscardedOnesIsTakenInTheSameWindow) {
    DirectIoNetBoard board(430, nullptr);
    const int64_t start = board.clock.Peek();
    for (int64_t t = 10; t <= 150; t += 10) board.socket.incoming.emplace_back(TwoByteReply(0), DirectIoNetBoard::UnitAddress, start + t);
    board.socket.incoming.emplace_back(TwoByteReply(1), Foreign, start + 160);
    board.socket.incoming.emplace_back(TwoByteReply(1), DirectIoNetBoard::UnitAddress, start + 190);
    EXPECT_EQ(board->ReadRawChannel(0), 0x1234);
    EXPECT_EQ(board->FaultWord(), 0u);
    EXPECT_EQ(board.sent.size(), 1u);
    EXPECT_TRUE(board.socket.incoming.empty());
}

// A reply that comes after its window is a stale one for the next try.
TEST(IoNetHostileTraffic, AReplyAfterItsWindowIsLate) {
    DirectIoNetBoard board(430, nullptr);
    const int64_t start = board.clock.Peek();
    board.socket.incoming.emplace_back(TwoByteReply(1), DirectIoNetBoard::UnitAddress, start + 205);
    board.socket.incoming.emplace_back(TwoByteReply(2), DirectIoNetBoard::UnitAddress, start + 300);
    EXPECT_EQ(board->ReadRawChannel(0), 0x1234);
    EXPECT_EQ(board->FaultWord(), 0u);
    EXPECT_EQ(board.sent.size(), 2u) << "the first window closed before its reply came";
}

// ResetBoard on a unit that never answers: two attempts of two requests
// each (and their three tries), a second apart, the bits of the first
// attempt; the pause between them is a sleep on the platform up to about a
// millisecond before its end.
TEST(IoNetHostileTraffic, TheResetPauseOfADeadUnitSleeps) {
    DirectIoNetBoard board(430, nullptr);
    board->ResetBoard();
    EXPECT_EQ(board->FaultWord(), 0x86u);
    EXPECT_EQ(board.sent.size(), 6u);
    EXPECT_GE(board.clock.Slept(), 990);
    EXPECT_LE(board.clock.Slept(), 1000);
}

}  // namespace
}  // namespace pelmora::test
