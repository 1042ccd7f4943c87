// The reset of an IoNet board's modules: the reset command on each control
// port, the wait while a module shows its reset running (0x10), the checks
// afterwards, and the one retry a second after a failed attempt.  The
// modules are the simulated board firmware; time is the board's stepping
// clock.
#include <gtest/gtest.h>

#include "tests/net/DirectIoNetBoard.h"
#include "src/board/FaultFlags.h"
#include "sim/ionet/ModuleBus.h"

namespace pelmora::test {
namespace {

using sim::BoardFirmware;
using sim::FirmwareFault;
using sim::ModuleBus;

std::string AfterSequence(const Datagram& d) { return HexText(std::span(d).subspan(2)); }

// Loses the first `lost` reset commands written to any control port.
class LosingResetBus final : public sim::UnitBus {
public:
    LosingResetBus(int16_t type, int lostResets) : inner(type), lost(lostResets) {}
    uint8_t Read(uint16_t port) override { return inner.Read(port); }
    void Write(uint16_t port, uint8_t value) override {
        const bool control = port == 0x2B1 || port == 0x2B5;
        if (control && lost > 0) {
            --lost;
            return;
        }
        inner.Write(port, value);
    }
    ModuleBus inner;
    int lost;
};

TEST(IoNetReset, AHealthyModuleResetsInOneAttempt) {
    ModuleBus bus(431);
    DirectIoNetBoard board(431, &bus);
    board->ResetBoard();
    EXPECT_EQ(board->FaultWord(), 0u);
    ASSERT_FALSE(board.sent.empty());
    EXPECT_EQ(AfterSequence(board.sent[0].bytes), "0A 30 75 04 B1 02 00 02 B1 02 04 B5 02 00 02 B5 02");
    EXPECT_EQ(bus.Module(0).Counters().resets, 1);
    EXPECT_EQ(bus.Module(1).Counters().resets, 1);
}

struct ResetCase {
    const char* name;
    FirmwareFault fault;  // on module 0
    uint32_t faults;      // raised after both attempts
};
void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.name; }


class IoNetResetFailure : public ::testing::TestWithParam<ResetCase> {};

TEST_P(IoNetResetFailure, BothAttemptsFailingRaiseTheFirstAttemptsBits) {
    const ResetCase& c = GetParam();
    ModuleBus bus(430);
    bus.Module(0).Update([&](sim::BoardSettings& s) { s.fault = c.fault; });
    DirectIoNetBoard board(430, &bus);
    board->ResetBoard();
    EXPECT_EQ(board->FaultWord(), c.faults);
    EXPECT_EQ(board.sent.front().bytes[2], 0x0A);
    // Both attempts wrote the reset command.
    int resetRequests = 0;
    for (const SentDatagram& d : board.sent) resetRequests += AfterSequence(d.bytes).starts_with("0A 30 75 04 B1 02 00");
    EXPECT_EQ(resetRequests, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Modules, IoNetResetFailure,
    ::testing::Values(
        // Busy forever: past 1 s the reset failed, and the module is not ready.
        ResetCase{"ResetNeverClears", FirmwareFault::ResetNeverClears,
                  FaultFlags::ResetFault | FaultFlags::CommandFault},
        // No busy bit after the reset command: failed at once.
        ResetCase{"ResetIgnored", FirmwareFault::ResetIgnored, FaultFlags::ResetFault},
        // A module that reads 0xFF shows busy forever and a reply waiting.
        ResetCase{"NoBoard", FirmwareFault::NoBoard, FaultFlags::ResetFault | FaultFlags::ReplyFault},
        // A module that reads 0x00: no busy bit, not ready.
        ResetCase{"StuckLow", FirmwareFault::StuckLow, FaultFlags::ResetFault | FaultFlags::CommandFault}),
    [](const ::testing::TestParamInfo<ResetCase>& p) { return std::string(p.param.name); });

TEST(IoNetReset, ASecondAttemptASecondLaterMayStillSucceed) {
    LosingResetBus bus(430, 1);
    DirectIoNetBoard board(430, &bus);
    board->ResetBoard();
    EXPECT_EQ(board->FaultWord(), 0u);

    // Find the two reset requests: the second starts a second or more after
    // the last request of the first attempt.
    std::vector<std::size_t> resets;
    for (std::size_t i = 0; i < board.sent.size(); ++i) {
        if (AfterSequence(board.sent[i].bytes).starts_with("0A 30 75 04 B1 02 00")) resets.push_back(i);
    }
    ASSERT_EQ(resets.size(), 2u);
    ASSERT_GT(resets[1], 0u);
    const int64_t firstEnded = board.sent[resets[1] - 1].atMs;
    EXPECT_GE(board.sent[resets[1]].atMs - firstEnded, 1000);
    EXPECT_LT(board.sent[resets[1]].atMs - firstEnded, 1010);
}

TEST(IoNetReset, OneModuleThatIgnoresTheResetFailsTheAttempt) {
    ModuleBus bus(431);
    bus.Module(1).Update([&](sim::BoardSettings& s) { s.fault = FirmwareFault::ResetIgnored; });
    DirectIoNetBoard board(431, &bus);
    board->ResetBoard();
    EXPECT_EQ(board->FaultWord(), FaultFlags::ResetFault);
}

TEST(IoNetReset, TheResetGivesABlockedBoardANewChance) {
    ModuleBus bus(430);
    bus.Module(0).Update([&](sim::BoardSettings& s) { s.firmwareVersion = 0x0311; });
    DirectIoNetBoard board(430, &bus);
    board.deliver = [](Datagram, std::deque<Arrival>&) {};  // the unit is gone
    EXPECT_EQ(board->GetFWVersion(), 0);
    ASSERT_EQ(board->FaultWord(), FaultFlags::NetFault);

    board.deliver = nullptr;  // and back
    EXPECT_EQ(board->GetFWVersion(), 0) << "still blocked";
    board->ResetState();
    EXPECT_EQ(board->FaultWord(), FaultFlags::NetFault) << "ResetState alone keeps NetFault";
    board->ResetBoard();
    EXPECT_EQ(board->FaultWord(), 0u);
    EXPECT_EQ(board->GetFWVersion(), 0x0311);
}

TEST(IoNetReset, AResetOfADeadUnitLeavesItBlocked) {
    DirectIoNetBoard board(430, nullptr);
    board->ResetBoard();
    EXPECT_NE(board->FaultWord() & FaultFlags::NetFault, 0u);
    EXPECT_NE(board->FaultWord() & FaultFlags::ResetFault, 0u);
    const std::size_t sent = board.sent.size();
    board->GetFWVersion();
    EXPECT_EQ(board.sent.size(), sent);
}

}  // namespace
}  // namespace pelmora::test
