// Scheduled faults: when a window holds, and each fault on the board or
// unit at the time or request count the file gives, with the fault bits
// the library shows for the same fault of a board itself, and ResetBoard
// bringing the board back where a board itself would come back.
#include <memory>
#include <vector>

#include "tests/bench/BenchFixture.h"
#include "sim/bench/FaultWindow.h"
#include "sim/firmware/BoardFirmware.h"

namespace pelmora::test {
namespace {

using sim::FaultKind;
using sim::FaultConfig;
using sim::FaultWindow;

constexpr uint32_t ReplyFault = 0x01;
constexpr uint32_t CommandFault = 0x02;
constexpr uint32_t ResetFault = 0x04;
constexpr uint32_t AttachFault = 0x10;

FaultConfig Window(std::optional<double> after, std::optional<int64_t> afterRequests, std::optional<double> lasts,
                   std::optional<int64_t> lastsRequests) {
    FaultConfig f;
    f.kind = FaultKind::SlowReply;
    f.afterSeconds = after;
    f.afterRequests = afterRequests;
    f.forSeconds = lasts;
    f.forRequests = lastsRequests;
    return f;
}

struct Probe {
    double t;
    int64_t requests;
    bool holds;
};

struct WindowCase {
    const char* name;
    FaultConfig fault;
    std::vector<Probe> probes;  // asked in this order
};

class Windows : public ::testing::TestWithParam<WindowCase> {};

TEST_P(Windows, HoldFromTheirStartForTheirLength) {
    FaultWindow w(GetParam().fault);
    for (const Probe& p : GetParam().probes) {
        EXPECT_EQ(w.Holds(p.t, p.requests), p.holds) << "t = " << p.t << ", requests = " << p.requests;
    }
}

INSTANTIATE_TEST_SUITE_P(
    StartAndLength, Windows,
    ::testing::Values(
        WindowCase{"ForGoodFromTheStart", Window({}, {}, {}, {}), {{0, 0, true}, {1e6, 99, true}}},
        WindowCase{"SecondsToSeconds", Window(2.0, {}, 1.0, {}), {{1.999, 0, false}, {2.0, 0, true}, {2.999, 5, true}, {3.0, 5, false}}},
        WindowCase{"RequestsToRequests", Window({}, 3, {}, 2), {{9, 2, false}, {9, 3, true}, {9, 4, true}, {9, 5, false}}},
        // Started by a count, measured in seconds from when the count was first seen.
        WindowCase{"RequestsThenSeconds", Window({}, 3, 1.0, {}), {{5.0, 2, false}, {7.0, 3, true}, {7.9, 9, true}, {8.0, 9, false}}},
        // Started at a time, measured in requests from the count seen then.
        WindowCase{"SecondsThenRequests", Window(1.0, {}, {}, 2), {{0.5, 10, false}, {1.5, 20, true}, {1.6, 21, true}, {1.7, 22, false}}},
        // A time start is the time given, however late it is first looked at.
        WindowCase{"LateLookAtATimeStart", Window(2.0, {}, 1.0, {}), {{2.9, 0, true}, {3.0, 0, false}}}),
    [](const auto& param) { return std::string(param.param.name); });

// A port board on the bench, attached in slot 0.
class BoardFaults : public BenchFixture {
protected:
    void Board(const std::string& fault) {
        Use("[[board]]\ntype = 213\naddress = 0x300\nchannel.default = { raw = 42 }\nfault = [" + fault + "]\n");
        ASSERT_EQ(SetBoardAttr(0, 213, 0x300), 1);
    }
    // ResetBoard, then one read; the fault flags after both.
    uint32_t ResetAndRead() {
        ResetBoard(0);
        DiagFunc2(0, 0);
        return GetFaultFlags(0);
    }
};

// A fault of the board's processor, from 5 s for 10 s, and the fault
// flags after ResetBoard and one read during it: those of the same fault
// of a board itself.  The reset wants the busy bit to show, to clear within
// its wait, and then the board ready with no reply waiting; the read sends
// its command byte and waits for the reply bit.
struct TimedFault {
    const char* kind;
    uint32_t during;
};
void PrintTo(const TimedFault& f, std::ostream* os) { *os << f.kind << ", 0x" << std::hex << f.during; }

class TimedFaults : public BoardFaults, public ::testing::WithParamInterface<TimedFault> {};

TEST_P(TimedFaults, ComeAtTheirTimeWithTheirBitsAndGoAtTheirEnd) {
    Board(std::string("{ kind = \"") + GetParam().kind + "\", after = 5.0, for = 10.0 }");
    At(1000);
    EXPECT_EQ(ResetAndRead(), 0u) << "before the fault";
    At(6000);
    EXPECT_EQ(ResetAndRead(), GetParam().during) << "during the fault, a reset within it notwithstanding";
    At(16000);
    EXPECT_EQ(ResetAndRead(), 0u) << "ResetBoard after the fault brings the board back";
    EXPECT_EQ(DiagFunc2(0, 0), 42);
}

INSTANTIATE_TEST_SUITE_P(
    EveryProcessorFault, TimedFaults,
    ::testing::Values(
        // Every read 0xFF: busy never clears, a reply seems to wait (and
        // ReplyFault then keeps the read from taking any).
        TimedFault{"no_board", ResetFault | ReplyFault},
        // Every read 0x00: busy never shows, the board is never ready, so
        // the read's command cannot go and no reply comes.
        TimedFault{"stuck_low", ResetFault | CommandFault | ReplyFault},
        // The reset goes through but the board is never ready: nothing is
        // sent, and so no reply comes either.
        TimedFault{"slow_ready", CommandFault | ReplyFault},
        // The reset goes through; the reply bit does not come in time.
        TimedFault{"slow_reply", ReplyFault},
        // Busy never clears and the board in reset is not ready.
        TimedFault{"reset_never_clears", ResetFault | CommandFault | ReplyFault},
        // The control write is lost: no busy bit, but the board answers.
        TimedFault{"reset_ignored", ResetFault}),
    [](const auto& param) { return std::string(param.param.kind); });

TEST_F(BoardFaults, AReplyThatComesLateInTheWaitIsTaken) {
    Board("{ kind = \"slow_reply\", after = 2.0, for = 0.5 }");
    At(2000);
    EXPECT_EQ(DiagFunc2(0, 0), 42) << "the fault ends within the library's one-second wait";
    EXPECT_EQ(GetFaultFlags(0), 0u);
}

TEST_F(BoardFaults, AfterRequestsCountsTheCommandsTheBoardCompleted) {
    Board("{ kind = \"slow_reply\", after_requests = 3, for_requests = 1 }");
    ResetBoard(0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(DiagFunc2(0, 0), 42) << "command " << i + 1;
        EXPECT_EQ(GetFaultFlags(0), 0u);
    }
    DiagFunc2(0, 0);
    EXPECT_EQ(GetFaultFlags(0), ReplyFault) << "the fourth command";
    ResetBoard(0);
    EXPECT_EQ(DiagFunc2(0, 0), 42) << "the fault covered one command";
    EXPECT_EQ(GetFaultFlags(0), 0u);
    EXPECT_EQ(bench->Board(0).Firmware().CommandsCompleted(), 5);
}

TEST_F(BoardFaults, AResetThatNeverClearsHoldsUntilAResetAfterTheFault) {
    Board("{ kind = \"reset_never_clears\", after = 1.0, for = 3.0 }");
    At(1000);
    ResetBoard(0);
    EXPECT_NE(GetFaultFlags(0) & ResetFault, 0u);
    At(5000);
    DiagFunc2(0, 0);
    EXPECT_NE(GetFaultFlags(0), 0u) << "the board is still in the reset that began during the fault";
    ResetBoard(0);
    EXPECT_EQ(GetFaultFlags(0), 0u);
    EXPECT_EQ(DiagFunc2(0, 0), 42);
}

TEST_F(BoardFaults, RefusedRegistrationFailsTheAttachInItsWindow) {
    Use(R"(
[[board]]
type = 213
address = 0x300
fault = [{ kind = "refuse_registration", after = 5.0, for = 5.0 }]
[[board]]
type = 321
bus = 1
slot = 4
fault = [{ kind = "refuse_registration", after = 5.0 }]
)");
    EXPECT_EQ(SetBoardAttr(0, 213, 0x300), 1);
    EXPECT_EQ(SetBoardAttr(1, 321, 0), 1);
    At(5000);
    EXPECT_EQ(SetBoardAttr(0, 213, 0x300), 0);
    EXPECT_EQ(GetFaultFlags(0), AttachFault);
    EXPECT_EQ(SetBoardAttr(1, 321, 0), 0) << "the scan finds the card, the driver refuses it";
    EXPECT_EQ(GetFaultFlags(1), AttachFault);
    At(10000);
    EXPECT_EQ(SetBoardAttr(0, 213, 0x300), 1);
}

// Units: their datagrams decided one by one, straight through the bench.
class UnitFaults : public BenchFixture {
protected:
    // A request for the unit version, numbered `sequence`.
    static std::vector<uint8_t> VersionRequest(uint8_t sequence) { return {sequence, 0x00, 0x0A, 0x30, 0x75, 0x07}; }
    static std::vector<uint8_t> ResetCheckRequest() { return {0x01, 0x00, 0x0A, 0x30, 0x75, 0x09}; }
    static constexpr uint32_t Address = 0x0A000005;  // 10.0.0.5: any address will do in-process
    void Unit(const std::string& faults) {
        Use("[[unit]]\ntype = 431\naddress = \"10.0.0.5\"\nversion = 0x0203\n" + faults);
    }
    bool Answered(uint8_t sequence) {
        const sim::UnitAnswer a = bench->Serve(Address, VersionRequest(sequence));
        EXPECT_TRUE(a.known);
        if (a.reply) {
            EXPECT_EQ(*a.reply, (std::vector<uint8_t>{sequence, 0x00, 0x03, 0x02}));
        }
        return a.reply.has_value();
    }
};

TEST_F(UnitFaults, AnAddressWithoutAUnitIsSilent) {
    Unit("");
    EXPECT_TRUE(bench->HasUnit(Address));
    EXPECT_FALSE(bench->HasUnit(0x0A000006));
    EXPECT_FALSE(bench->Serve(0x0A000006, VersionRequest(1)).known);
    EXPECT_EQ(bench->OnDatagram(0x0A000006).reply, sim::UnitAction::Reply::Silent);
    EXPECT_TRUE(Answered(1));
}

TEST_F(UnitFaults, DroppedRepliesByDatagramCount) {
    Unit("fault = [{ kind = \"drop_replies\", after_requests = 2, for_requests = 3 }]\n");
    const bool expected[] = {true, true, false, false, false, true, true};
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(Answered(static_cast<uint8_t>(i)), expected[i]) << "datagram " << i;
    EXPECT_EQ(bench->Unit(0).Datagrams(), 7);
}

TEST_F(UnitFaults, DroppedRequestsStillRun) {
    Unit("fault = [{ kind = \"drop_replies\", for_requests = 1 }]\n");
    // WritePort of a byte to module 0's data port.
    const std::vector<uint8_t> write{0x01, 0x00, 0x0A, 0x30, 0x75, 0x04, 0xB0, 0x02, 0x00};
    EXPECT_FALSE(bench->Serve(Address, write).reply.has_value());
    EXPECT_EQ(bench->Unit(0).Module(0).Counters().dataWrites, 1) << "the request ran; only its reply was lost";
}

TEST_F(UnitFaults, DelayedRepliesCarryTheirDelay) {
    Unit("fault = [{ kind = \"delay_replies\", delay = 0.35, after = 1.0 }]\n");
    EXPECT_EQ(bench->Serve(Address, VersionRequest(1)).delayMs, 0u);
    At(1000);
    const sim::UnitAnswer late = bench->Serve(Address, VersionRequest(2));
    EXPECT_TRUE(late.reply.has_value());
    EXPECT_EQ(late.delayMs, 350u);
    EXPECT_EQ(bench->OnDatagram(Address).delayMs, 350u);
}

TEST_F(UnitFaults, ASilentUnitTakesNothingInItsWindow) {
    Unit("fault = [{ kind = \"silent\", after = 1.0, for = 2.0 }]\n");
    EXPECT_TRUE(Answered(1));
    At(1000);
    EXPECT_FALSE(Answered(2));
    EXPECT_EQ(bench->OnDatagram(Address).reply, sim::UnitAction::Reply::Silent);
    At(3000);
    EXPECT_TRUE(Answered(3));
}

TEST_F(UnitFaults, ARestartHappensOnceAndShowsInResetCheck) {
    Unit("fault = [{ kind = \"restart\", after_requests = 2 }]\n");
    const auto resetCheck = [&] { return bench->Serve(Address, ResetCheckRequest()).reply.value().at(2); };
    EXPECT_EQ(resetCheck(), 0);
    EXPECT_EQ(resetCheck(), 0);
    EXPECT_EQ(resetCheck(), 1) << "the third datagram finds the unit restarted";
    EXPECT_EQ(resetCheck(), 0) << "once";
    EXPECT_EQ(bench->Unit(0).Module(0).Counters().resets, 1) << "the restart resets the modules";
}

TEST_F(UnitFaults, ARestartWithALengthIsSilentWhileItBoots) {
    Unit("fault = [{ kind = \"restart\", after = 1.0, for = 0.5 }]\n");
    At(1000);
    const sim::UnitAction booting = bench->OnDatagram(Address);
    EXPECT_TRUE(booting.restart);
    EXPECT_EQ(booting.reply, sim::UnitAction::Reply::Silent);
    At(1400);
    EXPECT_FALSE(bench->OnDatagram(Address).restart);
    At(1500);
    const sim::UnitAction up = bench->OnDatagram(Address);
    EXPECT_FALSE(up.restart);
    EXPECT_EQ(up.reply, sim::UnitAction::Reply::Answer);
}

TEST_F(UnitFaults, AModuleFaultHitsItsModuleAtItsDatagram) {
    Unit("fault = [{ kind = \"no_board\", module = 1, after_requests = 1 }]\n");
    // ReadPort of each module's status port: 0x2B1 and 0x2B5.
    const std::vector<uint8_t> statuses{0x01, 0x00, 0x0A, 0x30, 0x75, 0x02, 0xB1, 0x02, 0x02, 0xB5, 0x02};
    const auto first = bench->Serve(Address, statuses).reply.value();
    EXPECT_NE(first.at(3), 0xFF) << "datagram 0: module 1 still there";
    const auto second = bench->Serve(Address, statuses).reply.value();
    EXPECT_NE(second.at(2), 0xFF) << "module 0 is not touched";
    EXPECT_EQ(second.at(3), 0xFF) << "from datagram 1 module 1 is not there: the bus reads 0xFF";
}

}  // namespace
}  // namespace pelmora::test
