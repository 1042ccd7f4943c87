// The exported functions over the board table: the placeholders' answers,
// indexes outside the table, empty slots, the argument conversions and the
// frame of SetBoardAttr.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "src/api/BoardAllocation.h"
#include "src/api/BoardTable.h"
#include "pelmora.h"
#include "tests/support/LoadedLibrary.h"
#include "tests/support/PlaceholderAnswers.h"
#include "tests/support/RecordingBoard.h"

namespace pelmora {
namespace {

using test::RecordingBoard;

// Answers of a slot that holds a placeholder carrying `faults`.
void ExpectPlaceholderAnswers(int32_t index, uint32_t faults) {
    test::ExpectPlaceholderAnswers(test::LinkedExports(), index, faults);
}

// A recording board that counts its destructions.
struct WatchedBoard : RecordingBoard {
    using RecordingBoard::RecordingBoard;
    // The count rises only when a board is really destroyed, so a test can tell a replaced board
    // from one that was merely hidden.
    ~WatchedBoard() override { ++destroyed; }
    // One count serves all boards of this type, so a test sets it to zero once its board is in
    // place.
    static inline int destroyed = 0;
};

class Exports : public test::LoadedLibrary {
protected:
    // Puts a recording board into a slot and returns it.
    template <class B = RecordingBoard>
    B& Place(int slot, int16_t type) {
        // The result is used without a check, so the type must be a listed one, such as 210 or
        // 213.
        const BoardTypeInfo* info = FindBoardType(type);
        BoardPtr board =
            AllocateBoard<B>(platform, type, info->channelCount, *info->opcodes, *info->sensorCodes, info->moduleCount);
        // Taken before the pointer moves into the table, which then owns the board. The reference
        // holds only until the slot gets another board.
        B& ref = static_cast<B&>(*board);
        TheBoardTable().Install(slot, std::move(board));
        return ref;
    }
};

TEST_F(Exports, EverySlotHoldsAPlaceholderAfterLoad) {
    for (int32_t index = 0; index < 16; ++index) ExpectPlaceholderAnswers(index, 0x58);
}

TEST_F(Exports, PlaceholderModeBitsFollowTheModeCallsUntilReset) {
    SetHiSpeedMode(4);
    EXPECT_EQ(GetStatusFlags(4), 0x0200);
    SetLoPwrStandby(4, 2);  // any nonzero flag is on
    SetReject50Hz(4);
    // The three modes add up bit by bit: 0x0200 + 0x0400 + 0x0800 = 0x0E00. Turning standby off
    // below takes away 0x0400 alone and leaves 0x0A00.
    EXPECT_EQ(GetStatusFlags(4), 0x0E00);
    SetLoPwrStandby(4, 0);
    EXPECT_EQ(GetStatusFlags(4), 0x0A00);
    EXPECT_EQ(GetStatusFlags(5), 0);
    ResetBoard(4);
    // A reset clears the mode bits, but the placeholder's fault word stays at 0x58.
    EXPECT_EQ(GetStatusFlags(4), 0);
    EXPECT_EQ(GetFaultFlags(4), 0x58u);
}

TEST_F(Exports, IndexOutsideTheTableAnswersAsAFreshPlaceholderAndKeepsNothing) {
    for (int32_t index : {16, 17, -1, 1000, INT32_MIN, INT32_MAX}) {
        SetHiSpeedMode(index);
        SetReject50Hz(index);
        ExpectPlaceholderAnswers(index, 0x58);
    }
}

TEST_F(Exports, EmptySlotAfterMemoryRanOutAnswersAsAPlaceholder) {
    // The fixture has already loaded the library, so it is unloaded first and the second load
    // meets the failing allocation. One failure leaves slot 2 empty and does not stop the load, as
    // slot 3 shows.
    LibraryUnload();
    platform.FailAllocations(2, 1);  // the third placeholder of the load fails
    LibraryLoad(platform);
    EXPECT_EQ(TheBoardTable().At(2), nullptr);
    EXPECT_NE(TheBoardTable().At(3), nullptr);
    ExpectPlaceholderAnswers(2, 0x58);
    SetHiSpeedMode(2);
    EXPECT_EQ(GetStatusFlags(2), 0);

    // An attach with an unlisted type refills the slot.
    EXPECT_EQ(SetBoardAttr(2, 5, 0), 0);
    ASSERT_NE(TheBoardTable().At(2), nullptr);
    ExpectPlaceholderAnswers(2, 0x58);
}

TEST_F(Exports, SetBoardAttrRejectsIndexesOutsideTheTableAndTouchesNothing) {
    // The marks sit in the first and last slots. If an index were wrapped, 16 would land on slot
    // 0, and the attach would replace that placeholder and lose its bit.
    SetHiSpeedMode(0);
    SetReject50Hz(15);
    for (uint32_t index : {16u, 17u, 0xFFFFFFFEu, 0x80000000u}) {
        EXPECT_EQ(SetBoardAttr(index, 210, 0x300), 0) << index;
    }
    EXPECT_EQ(GetStatusFlags(0), 0x0200);
    EXPECT_EQ(GetStatusFlags(15), 0x0800);
}

TEST_F(Exports, ProbeIndexRunsOnlyTheProbeAndOnlyForTypeFour) {
    SetHiSpeedMode(0);
    for (int32_t type : {0, 3, 5, 210, -4}) EXPECT_EQ(SetBoardAttr(0xFFFFFFFFu, type, 0x7F000001u), 0) << type;
    EXPECT_EQ(GetStatusFlags(0), 0x0200);
}

TEST_F(Exports, UnlistedTypeDestroysTheSlotsBoardAndLeavesAPlaceholder) {
    Place<WatchedBoard>(3, 210);
    WatchedBoard::destroyed = 0;
    // The first type destroys the watched board and the later ones meet only placeholders, hence
    // the count of 1. The type is compared in full: 65536 + 210 has the low 16 bits of the listed
    // 210 and is still refused.
    for (int32_t type : {5, 0, 4, 209, 215, 324, 432, 544, -210, 65536 + 210}) {
        EXPECT_EQ(SetBoardAttr(3, type, 0), 0) << type;
        ExpectPlaceholderAnswers(3, 0x58);
    }
    EXPECT_EQ(WatchedBoard::destroyed, 1);
}

TEST_F(Exports, NoMemoryForTheBoardLeavesAPlaceholderAndNoneForThatEither) {
    // One failure hits the board's own allocation, and the placeholder after it succeeds. With two
    // failures below, both are refused and the slot ends up null, yet callers get the same
    // answers.
    platform.FailAllocations(0, 1);
    EXPECT_EQ(SetBoardAttr(6, 210, 0x300), 0);
    ExpectPlaceholderAnswers(6, 0x58);

    platform.FailAllocations(0, 2);
    EXPECT_EQ(SetBoardAttr(6, 210, 0x300), 0);
    EXPECT_EQ(TheBoardTable().At(6), nullptr);
    ExpectPlaceholderAnswers(6, 0x58);
}

TEST_F(Exports, ArgumentsUseTheirLowBitsAsTheFrameSays) {
    RecordingBoard& board = Place(1, 213);
    board.QueueReply({0x00, 0x10});
    DiagFunc2(1, 65536 + 3);  // acts as channel 3
    EXPECT_EQ(board.Log(), "begin c3 03 r2 send");

    board.ClearLog();
    EXPECT_EQ(GetSensorData(1, 65535), 0.0);  // -1: rejected, nothing sent
    // Type 213 has channels 0 to 15, so 16 is the first one refused.
    EXPECT_EQ(DiagFunc2(1, 16), 0);
    EXPECT_EQ(board.Log(), "");

    SetFailMode(1, 2, 2);  // flag 2 is on
    SetFilter(1, 3, 0x1FF);  // the filter is a byte
    SetSensorType(1, 4, 65536 + 26);
    SetGageSpan(1, 0, 0x12345);  // span: low 16 bits
    // Both data arguments are cut to their low byte, 0x110 to 10 and 0x220 to 20 in the log. With
    // a reply length of zero the null buffer is not needed.
    Diagnostic(1, 2, 0x110, 0x220, 0x100, nullptr);  // no reply: low byte of 0x100 is 0
    EXPECT_EQ(board.Log(), "begin g0 50 FF send begin c3 63 FF send begin c4 14 0F send begin c0 D0 23 45 send"
                           " begin c2 F2 10 20 send");
}

TEST_F(Exports, ResultsAreWidenedAsSignedSixteenBitValues) {
    RecordingBoard& board = Place(2, 210);
    // Replies are read high byte first: 80 01 is 0x8001, which is -32767 as a signed 16-bit value
    // and must stay negative in the wider result.
    board.QueueReply({0x80, 0x01});
    EXPECT_EQ(GetFWVersion(2), -32767);
    board.QueueReply({0xFF, 0xFF});
    EXPECT_EQ(GetProductID(2), -1);
    board.QueueReply({0xFF, 0xFF});
    EXPECT_EQ(DiagFunc2(2, 0), -1);
    board.status = 0xF0;
    SetHiSpeedMode(2);
    // The status word joins two sources: the board's status byte 0xF0 below, and the mode bit
    // 0x0200 kept by the library above.
    EXPECT_EQ(GetStatusFlags(2), 0x02F0);
    EXPECT_EQ(GetFaultFlags(2), 0u);
}

TEST_F(Exports, BooleansAndRegistersCrossTheFrame) {
    test::RecordingTransport& board = Place(9, 430).Recorder();
    board.unitRestarted = true;
    board.unitVersion = -2;
    board.registerValue = 0xA5;
    EXPECT_EQ(ChkIoNetReset(9), 1);
    EXPECT_EQ(GetIoNetVersion(9), -2);
    EXPECT_EQ(DiagFunc3(9, 0x10000 + 0x2B1), 0xA5);
    EXPECT_EQ(board.lastRegister, 0x2B1);
    DiagFunc4(9, 0xFFFF, 0x1A5);
    // The register number is a signed 16-bit value, so 0xFFFF arrives as -1, while the value
    // written keeps only its low byte, 0x1A5 becoming 0xA5.
    EXPECT_EQ(board.lastRegister, -1);
    EXPECT_EQ(board.lastValue, 0xA5);
    SetIoNetTimeout(9, 0x12345678);  // the whole 32 bits
    EXPECT_EQ(board.unitTimeout, 0x12345678);
}

TEST_F(Exports, ResetBoardResetsStateThenHardware) {
    RecordingBoard& board = Place(0, 210);
    SetSensorType(0, 1, 26);
    SetReject50Hz(0);
    board.Faults() = 0x07;
    // Clears away the commands of the two setup calls, so that the log shows what the reset alone
    // does.
    board.ClearLog();
    ResetBoard(0);
    EXPECT_EQ(board.Log(), "reset");
    EXPECT_EQ(GetFaultFlags(0), 0u);
    // Type 26 was set above; the reset brings the channel back to type 2.
    EXPECT_EQ(board.Channel(1).sensorType, 2);
    SetReject50Hz(0);
    EXPECT_EQ(board.Log(), "reset begin m0 48 send");
}

TEST_F(Exports, NullPointersWriteNothingAndNeverCrash) {
    RecordingBoard& board = Place(0, 210);
    GetAllSensors(0, nullptr);
    DiagFunc1(0, nullptr);
    GetGageCal(0, 0, nullptr, nullptr);
    EXPECT_EQ(board.Log(), "");
}

TEST(DiagFunc0, ConvertsWithoutABoardWhateverTheIndex) {
    struct Case { int32_t type; int32_t raw; double expected; };
    const Case cases[] = {
        {0, 1000, 1.0}, {29, -2, -62.0}, {26, 32767, 32767.0}, {2, 2000, 1.0}, {28, 8000, 1000.0},
        {42, 6328, -50.0}, {42, 65536 + 6328, -50.0}, {26, 65535, -1.0}, {65536 + 26, 5, 5.0},
        {44, 1000, 0.0}, {-1, 1000, 0.0}, {1000, 5, 0.0},
    };
    for (const Case& c : cases) {
        // Indexes 0 and 15 are slots and the others are not. The comparison is exact, so the index
        // may not change even the last bit of the result.
        for (int32_t index : {0, 15, 16, -1, 99}) {
            EXPECT_EQ(DiagFunc0(index, c.type, c.raw), c.expected) << c.type << " " << c.raw << " @" << index;
        }
    }
}

}  // namespace
}  // namespace pelmora
