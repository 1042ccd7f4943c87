// The IoNet transport's datagrams, byte for byte, and its sequence numbers,
// matching, tries and NetFault blocking.  The unit here is the simulated
// unit's processor, called in-process: no socket traffic, no real time.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "tests/net/DirectIoNetBoard.h"
#include "src/board/FaultFlags.h"
#include "sim/ionet/ModuleBus.h"

namespace pelmora::test {
namespace {

using sim::ModuleBus;

// A bus whose ports read fixed values and record what is written.
class FixedBus final : public sim::UnitBus {
public:
    // A port absent from the map reads 0xFF. The lookup uses find, so reading an unknown port adds
    // no entry to values.
    uint8_t Read(uint16_t port) override {
        const auto it = values.find(port);
        return it == values.end() ? 0xFF : it->second;
    }
    // Writes are kept in order and are not fed back into values, so a later Read of the same port
    // still returns the fixed value.
    void Write(uint16_t port, uint8_t value) override { writes.emplace_back(port, value); }
    std::map<uint16_t, uint8_t> values;
    std::vector<std::pair<uint16_t, uint8_t>> writes;
};

// The request after its sequence number, as hex text.
std::string AfterSequence(const Datagram& d) { return HexText(std::span(d).subspan(2)); }

// The number travels low byte first: bytes 01 00 give 1 and FF FF give 65535. The datagram must
// hold at least two bytes, as nothing is checked here.
uint16_t SequenceOf(const Datagram& d) { return static_cast<uint16_t>(d[0] | d[1] << 8); }

TEST(IoNetDatagram, FirstFirmwareVersionRequestOfA430) {
    ModuleBus bus(430);
    // The two bytes differ, so a reply decoded in the wrong byte order would give 0x0702 and fail.
    bus.Module(0).SetFirmwareVersion(0x0207);
    DirectIoNetBoard board(430, &bus);

    EXPECT_EQ(board->GetFWVersion(), 0x0207);

    ASSERT_EQ(board.sent.size(), 1u);
    // The 40 bytes are 2 of sequence number, 3 of preamble, three 8-byte steps that each wait on
    // port 0x2B1 and write one command byte (F0, 05, 00) to 0x2B0, 3 bytes carrying the count 2,
    // and 8 bytes for the wait and read that this count applies to.
    EXPECT_EQ(HexText(board.sent[0].bytes),
              "01 00 0A 30 75 "
              "06 B1 02 80 04 B0 02 F0 06 B1 02 80 04 B0 02 05 06 B1 02 80 04 B0 02 00 "
              "03 02 00 06 B1 02 40 02 B0 02 05");
    EXPECT_EQ(board.sent[0].bytes.size(), 40u);
    ASSERT_EQ(board.replies.size(), 1u);
    EXPECT_EQ(board.replies[0].size(), 2u + 2) << "sequence number and the 2 bytes read";
    EXPECT_EQ(board.socket.receives, 1) << "the board expected exactly that reply";
}

TEST(IoNetDatagram, ReadAllChannelsOfA431IsOneRequestAndOneReply) {
    ModuleBus bus(431);
    for (int ch = 0; ch < 8; ++ch) {
        // Module 0 gets 100 to 107 and module 1 gets -200 to -207. No two channels share a value,
        // so swapped modules or shifted channels show up, and the negative counts check that the
        // sign survives decoding.
        bus.Module(0).SetRawCount(ch, static_cast<int16_t>(100 + ch));
        bus.Module(1).SetRawCount(ch, static_cast<int16_t>(-200 - ch));
    }
    DirectIoNetBoard board(431, &bus);
    std::array<int16_t, 16> raw{};
    board->ReadAllRaw(raw);

    ASSERT_EQ(board.sent.size(), 1u);
    // After the 5 opening bytes each module takes 19: 8 for its command byte, 3 for the count 0x10
    // and 8 for the wait and read. That makes 5 + 2 x 19 = 43, and 2 x 16 bytes of data come back.
    // The second half differs only in its ports, 0x2B5 and 0x2B4.
    EXPECT_EQ(HexText(board.sent[0].bytes),
              "01 00 0A 30 75 06 B1 02 80 04 B0 02 58 03 10 00 06 B1 02 40 02 B0 02 05 "
              "06 B5 02 80 04 B4 02 58 03 10 00 06 B5 02 40 02 B4 02 05");
    EXPECT_EQ(board.sent[0].bytes.size(), 43u);
    ASSERT_EQ(board.replies.size(), 1u);
    EXPECT_EQ(board.replies[0].size(), 32u + 2);
    EXPECT_EQ(board.socket.receives, 1) << "the board expected exactly that reply";
    for (int ch = 0; ch < 8; ++ch) {
        EXPECT_EQ(raw[static_cast<std::size_t>(ch)], 100 + ch) << ch;
        EXPECT_EQ(raw[static_cast<std::size_t>(ch + 8)], -200 - ch) << ch + 8;
    }
}

TEST(IoNetDatagram, ChannelsAndGroupsAddressTheirModule) {
    struct Case { int16_t type; int16_t channel; uint16_t port; int16_t local; };
    // Eight channels belong to a module, so channel 11 of a 431 goes to port 0x2B4 as local
    // channel 3, and channel 7 is the last one on 0x2B0.
    const Case cases[] = {
        {430, 0, 0x2B0, 0}, {430, 7, 0x2B0, 7}, {431, 3, 0x2B0, 3}, {431, 8, 0x2B4, 0}, {431, 11, 0x2B4, 3},
        {431, 15, 0x2B4, 7},
    };
    // The port a one-byte write-only command went to: the WritePort after
    // the WaitPort that follows the preamble.
    const auto writtenPort = [](const Datagram& d) { return static_cast<uint16_t>(d.at(10) | d.at(11) << 8); };
    for (const Case& c : cases) {
        // With no bus the simulated unit never answers. That does not matter here, because these
        // commands only write and so wait for no reply.
        DirectIoNetBoard board(c.type, nullptr);
        // SelectChannel rewrites its argument to the number within the module, so it gets a copy
        // and the case keeps the board's channel number.
        int16_t ch = c.channel;
        board->BeginCommand();
        board->SelectChannel(ch);
        board->PutByte(0x5A);
        board->SendCommand();
        // The port is at bytes 10 and 11: 2 of sequence number, 3 of preamble, 4 for the wait and
        // 1 for the write's code come before it. B4 02 there reads as 0x2B4.
        EXPECT_EQ(writtenPort(board.LastSent()), c.port) << c.type << " channel " << c.channel;
        EXPECT_EQ(ch, c.local) << c.type << " channel " << c.channel;
        // Channel 11 gives group 1, which routes to the second module. SelectGroup then leaves 0
        // in g, the group's number within that module.
        int16_t g = static_cast<int16_t>(c.channel >> 3);
        board->BeginCommand();
        board->SelectGroup(g);
        board->PutByte(0x5A);
        board->SendCommand();
        EXPECT_EQ(writtenPort(board.LastSent()), c.port);
        EXPECT_EQ(g, 0);
    }
}

TEST(IoNetDatagram, SequenceStartsAtOneAndWrapsFrom65535ToZero) {
    DirectIoNetBoard board(430, nullptr);
    board->WriteRegister(0x2B1, 0);
    EXPECT_EQ(SequenceOf(board.LastSent()), 1);
    // Register writes read nothing back, so tens of thousands of them pass without any waiting.
    // This loop sends numbers 2 to 65535, and the next write shows that 0 is used and not skipped.
    for (int i = 2; i <= 65535; ++i) board->WriteRegister(0x2B1, 0);
    EXPECT_EQ(SequenceOf(board.LastSent()), 65535);
    board->WriteRegister(0x2B1, 0);
    EXPECT_EQ(SequenceOf(board.LastSent()), 0);
    board->WriteRegister(0x2B1, 0);
    EXPECT_EQ(SequenceOf(board.LastSent()), 1);
}

TEST(IoNetDatagram, SetIoNetTimeoutEncodingsAwaitNoReply) {
    struct Case { int32_t timeout; const char* operand; };
    // The operand is 01 and then the low three bytes of the timeout, lowest first: 20000 is 0x4E20
    // and becomes 20 4E 00. A value above 16777215 is held at FF FF FF, since cutting 16777216 to
    // three bytes would give 0. A negative value is not held at 0: -5 goes out as FB FF FF.
    const Case cases[] = {
        {20000, "01 20 4E 00"},
        {16777216, "01 FF FF FF"},
        {16777215, "01 FF FF FF"},
        {-5, "01 FB FF FF"},
        {0, "01 00 00 00"},
    };
    for (const Case& c : cases) {
        ModuleBus bus(430);
        DirectIoNetBoard board(430, &bus);
        board->SetIoNetTimeout(c.timeout);
        ASSERT_EQ(board.sent.size(), 1u) << c.timeout;
        const Datagram& d = board.sent[0].bytes;
        EXPECT_EQ(AfterSequence(d), std::string("0A 30 75 ") + c.operand) << c.timeout;
        EXPECT_EQ(board.socket.receives, 0) << "a request without reads waits for nothing";
        EXPECT_EQ(board->FaultWord(), 0u);
    }
}

TEST(IoNetDatagram, UnitRequests) {
    FixedBus bus;
    // 0x2B1 and 0x2B5 each supply one status bit, so the expected 0xC0 appears only if ReadStatus
    // reads the ports of both modules and combines them (0x80 | 0x40).
    bus.values = {{0x2B1, 0x80}, {0x2B5, 0x40}, {0x300, 0x5A}};
    DirectIoNetBoard board(431, &bus, 0x1234);

    // 4660 is 0x1234, the version the simulated unit was built with.
    EXPECT_EQ(board->GetIoNetVersion(), 4660);
    EXPECT_EQ(AfterSequence(board.LastSent()), "0A 30 75 07");

    EXPECT_EQ(board->ReadStatus(), 0xC0);
    EXPECT_EQ(AfterSequence(board.LastSent()), "0A 30 75 02 B1 02 02 B5 02");
    EXPECT_EQ(board->GetStatusFlags(), 0xC0);

    EXPECT_EQ(board->ReadRegister(0x300), 0x5A);
    EXPECT_EQ(AfterSequence(board.LastSent()), "0A 30 75 02 00 03");

    board->WriteRegister(0x2B4, 0x11);
    EXPECT_EQ(AfterSequence(board.LastSent()), "0A 30 75 04 B4 02 11");
    // Calling back() on an empty vector is undefined, so the test has to stop here if no write
    // reached the bus.
    ASSERT_FALSE(bus.writes.empty());
    EXPECT_EQ(bus.writes.back(), (std::pair<uint16_t, uint8_t>{0x2B4, 0x11}));

    const std::size_t before = board.sent.size();
    EXPECT_EQ(board->GetProductID(), 431);
    EXPECT_EQ(board.sent.size(), before) << "the product id is the type code, nothing is sent";
    EXPECT_EQ(board->FaultWord(), 0u);
}

TEST(IoNetDatagram, ChkIoNetResetAfterAUnitRestart) {
    ModuleBus bus(430);
    DirectIoNetBoard board(430, &bus);
    // Type 7 differs from the 2 that a restart brings back, so the checks below can tell a kept
    // setting from a reset one.
    board->SetSensorType(3, 7);
    board->SetIoNetTimeout(500);
    ASSERT_EQ(board->Channel(3).sensorType, 7);

    EXPECT_FALSE(board->ChkIoNetReset()) << "no restart yet";
    EXPECT_EQ(AfterSequence(board.LastSent()), "0A 30 75 09");
    EXPECT_EQ(board->Channel(3).sensorType, 7);

    // The restart happens in the unit alone. The board's own record of channel 3 goes back to 2
    // only when ChkIoNetReset asks and learns of it.
    board.Unit()->Restart();
    EXPECT_TRUE(board->ChkIoNetReset());
    EXPECT_EQ(board->Channel(3).sensorType, 2);
    EXPECT_FALSE(board->ChkIoNetReset()) << "the restart is reported once";
}

// How the board treats the datagrams that come back.
struct MatchCase {
    const char* name;
    // The datagrams the socket holds after the request, given the true reply.
    std::function<void(Datagram reply, std::deque<Arrival>& queue)> deliver;
    // Requests sent for one call, counting every try: 1 when the first try gets a matching reply,
    // 3 when the tries run out or only the last succeeds.
    int datagramsSent;
    bool netFault;
};
// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }


class IoNetMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(IoNetMatching, OnlyTheRightLengthAndSequenceCount) {
    const MatchCase& c = GetParam();
    FixedBus bus;
    DirectIoNetBoard board(430, &bus, 0x0305);
    // The handler runs for every request, so each retry is answered by the same rule, with a reply
    // that carries the new sequence number.
    board.deliver = c.deliver;
    const int16_t version = board->GetIoNetVersion();
    EXPECT_EQ(static_cast<int>(board.sent.size()), c.datagramsSent);
    EXPECT_EQ((board->FaultWord() & FaultFlags::NetFault) != 0, c.netFault);
    EXPECT_EQ(version, c.netFault ? 0 : 0x0305) << "a failed transaction decodes zeros";
}

constexpr uint32_t Foreign = 0x7F000009;  // another loopback address

// Only the number changes, not the length, so a rejection can come from nothing but the sequence
// check. The cast makes the number before 0 come out as 65535. The caller's reply is untouched, as
// d is a copy.
Datagram Stale(Datagram d) {
    const auto previous = static_cast<uint16_t>(SequenceOf(d) - 1);
    d[0] = static_cast<uint8_t>(previous & 0xFF);
    d[1] = static_cast<uint8_t>(previous >> 8);
    return d;
}

// Tries are numbered 1, 2 and 3 on a new board, so a case picks a try by the reply's sequence
// number. Answering truthfully only at number 3 costs three datagrams but raises no fault.
INSTANTIATE_TEST_SUITE_P(
    Replies, IoNetMatching,
    ::testing::Values(
        MatchCase{"TrueReply", [](Datagram r, std::deque<Arrival>& q) { q.push_back(r); }, 1, false},
        MatchCase{"StaleThenTrue",
                  [](Datagram r, std::deque<Arrival>& q) {
                      q.push_back(Stale(r));
                      q.push_back(r);
                  },
                  1, false},
        MatchCase{"TooLongThenTooShortThenTrue",
                  [](Datagram r, std::deque<Arrival>& q) {
                      // Both wrong replies carry the right sequence number and miss the expected
                      // length by one byte, one over and one under, so only the length check can
                      // drop them.
                      Datagram longer = r;
                      longer.push_back(0);
                      q.push_back(longer);
                      q.push_back(Datagram(r.begin(), r.end() - 1));
                      q.push_back(r);
                  },
                  1, false},
        MatchCase{"OnlyStaleTwiceThenTrue",
                  [](Datagram r, std::deque<Arrival>& q) { q.push_back(SequenceOf(r) == 3 ? r : Stale(r)); },
                  3, false},
        MatchCase{"NeverRight", [](Datagram r, std::deque<Arrival>& q) { q.push_back(Stale(r)); }, 3, true},
        // Only the unit may answer: the true reply from another address is
        // discarded like a wrong one.
        MatchCase{"ForeignThenTrue",
                  [](Datagram r, std::deque<Arrival>& q) {
                      q.emplace_back(r, Foreign);
                      q.emplace_back(r);
                  },
                  1, false},
        MatchCase{"ForeignOnlyAtFirst",
                  [](Datagram r, std::deque<Arrival>& q) {
                      // The first try's reply comes from the foreign address and is dropped. The
                      // second, number 2, comes from the unit, so the call succeeds with two
                      // datagrams.
                      q.emplace_back(r, SequenceOf(r) == 2 ? Arrival::FromTheUnit : Foreign);
                  },
                  2, false},
        MatchCase{"ForeignAlways", [](Datagram r, std::deque<Arrival>& q) { q.emplace_back(r, Foreign); }, 3, true},
        MatchCase{"Nothing", [](Datagram, std::deque<Arrival>&) {}, 3, true}),
    [](const ::testing::TestParamInfo<MatchCase>& p) { return std::string(p.param.name); });

TEST(IoNetDatagram, AUnitThatNeverAnswersCostsThreeTriesThenNothing) {
    DirectIoNetBoard board(431, nullptr);
    std::array<double, 16> values{};
    board->GetAllSensors(values);

    ASSERT_EQ(board.sent.size(), 3u);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(SequenceOf(board.sent[i].bytes), SequenceOf(board.sent[i - 1].bytes) + 1);
        // Same chain under a new number.
        EXPECT_EQ(AfterSequence(board.sent[i].bytes),
                  AfterSequence(board.sent[0].bytes));
        // Each try waits 200 ms for its reply before the next is sent. The margin of 10 ms allows
        // for the steps of the simulated clock.
        const int64_t gap = board.sent[i].atMs - board.sent[i - 1].atMs;
        EXPECT_GE(gap, 200);
        EXPECT_LT(gap, 210);
    }
    EXPECT_EQ(board->FaultWord(), FaultFlags::NetFault);
    for (double v : values) EXPECT_EQ(v, 0.0);

    // Blocked: nothing more goes out, and no new fault.
    board->GetAllSensors(values);
    EXPECT_EQ(board->GetFWVersion(), 0);
    // A write-only command is held back as well, although it would never have waited for a reply.
    board->SetFilter(0, 3);
    EXPECT_EQ(board.sent.size(), 3u);
    EXPECT_EQ(board->FaultWord(), FaultFlags::NetFault);

    // ResetBoard gives it another chance: the reset's request goes out.
    board->ResetBoard();
    EXPECT_GT(board.sent.size(), 3u);
}

TEST(IoNetDatagram, WriteOnlyCommandToADeadUnitIsSentOnceAndRaisesNothing) {
    DirectIoNetBoard board(430, nullptr);
    board->SetFilter(2, 4);  // filter command 0x60 | channel 2, then the filter value
    ASSERT_EQ(board.sent.size(), 1u);
    EXPECT_EQ(board.socket.receives, 0);
    EXPECT_EQ(board->FaultWord(), 0u);
    // Skipping 5 bytes drops the sequence number and preamble. The rest is two 8-byte steps, whose
    // last bytes are the command 0x62 (0x60 | 2) and the value 4.
    EXPECT_EQ(HexText(std::span(board.sent[0].bytes).subspan(5)),
              "06 B1 02 80 04 B0 02 62 06 B1 02 80 04 B0 02 04");
}

TEST(IoNetDatagram, AFailedSendIsNotRetried) {
    ModuleBus bus(430);
    DirectIoNetBoard board(430, &bus);
    // A send that fails is treated differently from a reply that stays away: it raises NetFault at
    // once, with no second try and no wait.
    board.failSends = true;
    EXPECT_EQ(board->GetFWVersion(), 0);
    EXPECT_EQ(board->FaultWord(), FaultFlags::NetFault);
    EXPECT_EQ(board.sendAttempts, 1) << "one try only";
    EXPECT_EQ(board.socket.receives, 0);
    board.failSends = false;
    board->GetFWVersion();
    EXPECT_EQ(board.sendAttempts, 1) << "blocked until ResetBoard";
    board->ResetBoard();
    ASSERT_FALSE(board.sent.empty());
    // The sent list holds only datagrams that went out, so its first is the reset's. Its number is
    // 2 and not 3 because the blocked call in between used no number.
    EXPECT_EQ(SequenceOf(board.sent.front().bytes), 2) << "the failed try took sequence number 1";
}

// A module index at or above the board's modules addresses nothing: the
// command is not sent and decodes as for a bad channel.
TEST(IoNetDatagram, AModuleBeyondTheBoardAddressesNothing) {
    ModuleBus bus(431);
    bus.Module(0).SetRawCount(0, 1234);
    DirectIoNetBoard board(431, &bus);
    EXPECT_EQ(board->ReadRawChannel(0), 1234);  // leaves a reply in the buffer
    const std::size_t before = board.sent.size();

    // A 431 has modules 0 and 1, so 2 is the first index past the end. -1 and 127 cover a negative
    // index and one far outside.
    for (int16_t module : {int16_t{2}, int16_t{-1}, int16_t{127}}) {
        board->BeginCommand();
        board->SelectModule(module);
        board->PutByte(0x00);
        board->ReceiveReply(2);
        board->SendCommand();
        // The buffer still holds 1234 from the read above, so 0 shows that an unsent command does
        // not decode the previous reply.
        EXPECT_EQ(board->ReadBE16(), 0) << module;
        // SelectGroup may change its argument, so it gets its own variable and module stays intact
        // for the failure message.
        int16_t group = static_cast<int16_t>(module < 0 ? -1 : module);
        board->BeginCommand();
        board->SelectGroup(group);
        board->PutByte(0x40);
        board->ReceiveReply(2);
        board->SendCommand();
        EXPECT_EQ(board->ReadBE16(), 0) << module;
    }
    EXPECT_EQ(board.sent.size(), before);
    EXPECT_EQ(board->FaultWord(), 0u);
    // Through the command set the group is checked before it routes.
    EXPECT_EQ(board->GetAmbientTemp(2), 0.0);
    EXPECT_EQ(board->GetAmbientTemp(-1), 0.0);
    EXPECT_EQ(board.sent.size(), before);
    // And the next good command addresses its module again.
    EXPECT_EQ(board->ReadRawChannel(0), 1234);
}

TEST(IoNetDatagram, RequestsAndRepliesStayInsideTheirDatagram) {
    ModuleBus bus(430);
    DirectIoNetBoard board(430, &bus);
    // 1500 bytes hold 187 command bytes; 200 would overflow the request.
    board->BeginCommand();
    board->SelectModule(0);
    // Each command byte takes 8 bytes of request, so 200 of them need 1600 and cannot fit in 1500.
    // The whole command is dropped, not cut short.
    for (int i = 0; i < 200; ++i) board->PutByte(0x00);
    board->SendCommand();
    // A reply of more than 1498 data bytes cannot be one datagram.
    board->BeginCommand();
    board->SelectModule(0);
    board->ReceiveReply(1000);
    // The expected lengths add up over the command: 1000 + 499 = 1499, one more than the limit,
    // though each part alone would fit.
    board->ReceiveReply(499);
    board->SendCommand();
    board->BeginCommand();
    // The largest 16-bit count is refused in the same way, here without a module being selected
    // first.
    board->ReceiveReply(32767);
    board->SendCommand();
    EXPECT_TRUE(board.sent.empty());
    EXPECT_EQ(board->FaultWord(), 0u);
    // The largest request of the command set still goes out whole.
    board->SetCoefficients(1, 1.5, -2.25, 3.0);
    // 109 bytes are the 5 opening bytes and 13 command bytes at 8 each. That the request goes out
    // also shows that the refused commands before it left nothing behind in the request buffer.
    ASSERT_EQ(board.sent.size(), 1u);
    EXPECT_EQ(board.sent[0].bytes.size(), 109u);
}

}  // namespace
}  // namespace pelmora::test
