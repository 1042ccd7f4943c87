// The board record: channel checks, channel records, the state reset, the
// status flags and the command buffer.
#include <gtest/gtest.h>

#include "src/board/FaultFlags.h"
#include "src/board/NullBoard.h"
#include "src/board/StatusWord.h"
#include "tests/support/RecordingBoard.h"

namespace pelmora {
namespace {

TEST(Channels, CheckAndRecords) {
    auto board = test::RecordingBoard::OfType(213);
    EXPECT_TRUE(board.CheckChannel(0));
    EXPECT_TRUE(board.CheckChannel(15));
    EXPECT_FALSE(board.CheckChannel(16));
    EXPECT_FALSE(board.CheckChannel(-1));
    NullBoard placeholder(FaultFlags::Placeholder);
    for (int16_t ch : {int16_t{0}, int16_t{1}, int16_t{-1}, int16_t{31}}) EXPECT_FALSE(placeholder.CheckChannel(ch));

    // Every channel starts as sensor type 2.
    for (int16_t ch = 0; ch < 16; ++ch) EXPECT_EQ(board.Channel(ch).sensorType, 2);
    board.InitChannelRecord(3, 40);
    board.InitChannelRecord(4, -1);   // negative: the record keeps its type
    board.InitChannelRecord(16, 40);  // bad channel: nothing
    EXPECT_EQ(board.Channel(3).sensorType, 40);
    EXPECT_EQ(board.Channel(4).sensorType, 2);
    EXPECT_EQ(board.GroupCount(), 2);
}

TEST(ResetState, ClearsTransferFaultsModesAndChannelTypesOnly) {
    auto board = test::RecordingBoard::OfType(213);
    board.Faults() = 0x87;
    board.ModeBits() = StatusWord::HiSpeedOn | StatusWord::Reject50HzOn;
    board.Record(5).sensorType = 26;
    board.Record(5).gainMultiplier = 28;
    board.ResetState();
    EXPECT_EQ(board.FaultWord(), 0x80u);
    EXPECT_EQ(board.Modes(), 0);
    EXPECT_EQ(board.Channel(5).sensorType, 2);
    EXPECT_EQ(board.Channel(5).gainMultiplier, 28);  // the gain factors are not its business
    EXPECT_EQ(board.Log(), "");                       // and it sends nothing

    NullBoard placeholder(FaultFlags::Placeholder);
    placeholder.ResetState();
    EXPECT_EQ(placeholder.FaultWord(), 0x58u);
}

TEST(StatusFlags, StatusByteMergedWithModeBits) {
    auto board = test::RecordingBoard::OfType(210);
    board.status = 0xD5;
    EXPECT_EQ(board.GetStatusFlags(), 0x00D5);
    board.ModeBits() = StatusWord::LowPowerOn;
    EXPECT_EQ(board.GetStatusFlags(), 0x04D5);

    NullBoard placeholder(FaultFlags::Placeholder);
    EXPECT_EQ(placeholder.GetStatusFlags(), 0);
    placeholder.SetHiSpeedMode();
    placeholder.SetLoPwrStandby(true);
    placeholder.SetReject50Hz();
    EXPECT_EQ(placeholder.GetStatusFlags(), 0x0E00);
    placeholder.ResetBoard();
    EXPECT_EQ(placeholder.GetStatusFlags(), 0);
}

TEST(CommandBuffer, BytesBeyondThirtyTwoAreDropped) {
    // What a local-bus transport gathers goes into the board's command buffer.
    auto board = test::RecordingBoard::OfType(210);
    BoardState& state = board.State();
    board.BeginCommand();
    for (int i = 0; i < 40; ++i) state.AppendCommandByte(static_cast<uint8_t>(i));
    EXPECT_EQ(state.PendingCommand().size(), 32u);
    EXPECT_EQ(state.PendingCommand().back(), 31);
    board.BeginCommand();
    EXPECT_EQ(state.PendingCommand().size(), 0u);
}

}  // namespace
}  // namespace pelmora
