// PCI boards (types 320 to 323): discovery, the bridge reset and the
// mailbox, through the exports against simulated cards.
#include <array>
#include <vector>

#include "tests/bus/BusBench.h"
#include "src/bus/PciTransport.h"
#include "src/convert/SensorTypeTable.h"

namespace pelmora::test {
namespace {

using Bytes = std::vector<uint8_t>;
using Commands = std::vector<Bytes>;

// Drives the library's exported calls against simulated PCI cards on a simulated driver, and
// checks both what the caller gets back and what reached the card. A test puts cards on the bus,
// attaches them to a slot with SetBoardAttr, either at a given address or by scanning with address
// 0, and calls ResetBoard where it needs a board ready for commands. The driver's transfer counts
// and the firmware's command log run on through a test, so they are cleared after the setup
// wherever one step is to be measured alone. Fault tests plant a fault in the simulated firmware
// and look for its bits in GetFaultFlags.
constexpr bus::PciPlace Slot1_5{1, 5, 0};
// The bus number goes in the upper 16 bits and the slot in the lower ones, so bus 1, slot 5 is
// 0x10005. The function number has no place in it.
constexpr uint32_t Slot1_5Address = 1u << 16 | 5;
constexpr uint32_t CardBase = 0xD000;

class PciBoards : public BusBench {
protected:
    // A card of `type` at bus 1 slot 5, attached by address to slot 0 and
    // reset, with the bench's logs cleared.
    PciRig Attached(int16_t type) {
        PciRig rig = AddPciCard(type, Slot1_5, CardBase);
        EXPECT_EQ(SetBoardAttr(0, type, Slot1_5Address), 1);
        ResetBoard(0);
        EXPECT_EQ(GetFaultFlags(0), 0u);
        // The reset leaves transfers behind. Clearing both logs here lets a test state exact
        // numbers for its own calls, while figures kept by the card, such as Handshakes, are
        // compared with a value taken beforehand.
        rig.firmware.ClearLog();
        driver.ResetCounts();
        return rig;
    }
    // The port the board of slot 0 reads its status register from.
    uint32_t StatusRegisterRead() {
        driver.RecordPorts(true);
        GetStatusFlags(0);
        driver.RecordPorts(false);
        // The last port read counts as the status register. With no read at all the result is 0,
        // which fails the comparison in the test instead of reading the end of an empty list.
        const std::vector<uint32_t> ports = driver.PortsRead();
        return ports.empty() ? 0 : ports.back();
    }
    // Whether the board of slot 0 uses `rig`'s bridge range (the reset
    // writes its control register) and its mailbox (a command hands it over).
    void ExpectBridgeAndMailboxOf(const PciRig& rig) {
        // Earlier resets may already have written to the bridge, so the check is on the
        // difference: one reset adds exactly four writes.
        const std::size_t writes = rig.card.BridgeWrites().size();
        ResetBoard(0);
        EXPECT_EQ(rig.card.BridgeWrites().size(), writes + 4) << "the reset reaches the bridge range";
        const int handshakes = rig.card.Handshakes();
        GetFWVersion(0);
        EXPECT_GT(rig.card.Handshakes(), handshakes) << "a command reaches the mailbox";
    }
};

TEST_F(PciBoards, AttachBySlotRegistersTheThreeRanges) {
    PciRig rig = AddPciCard(321, Slot1_5, CardBase);
    ASSERT_EQ(SetBoardAttr(0, 321, Slot1_5Address), 1);
    EXPECT_EQ(GetBoardAdrs(0), Slot1_5Address);
    const std::vector<sim::RegisteredRange> ranges = driver.RegisteredRanges();
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].length, 32u);
    EXPECT_EQ(ranges[1].length, 128u);
    EXPECT_EQ(ranges[2].length, 256u);
    const sim::DriverCounts counts = driver.Counts();
    // A given address leads straight to the card: nothing is scanned, and one information request
    // and one configuration request come with the single registration.
    EXPECT_EQ(counts.scan, 0);
    EXPECT_EQ(counts.cardInfo, 1);
    EXPECT_EQ(counts.config, 1);
    EXPECT_EQ(counts.registerCard, 1);
    EXPECT_EQ(counts.Transfers(), 0) << "construction moves no byte";
    // Offset 0x1C is 28, inside the 32-byte range, so this also shows which of the three ranges
    // holds the status register.
    EXPECT_EQ(StatusRegisterRead(), CardBase + 0x1C);
    ExpectBridgeAndMailboxOf(rig);
}

class PciTypes : public PciBoards, public ::testing::WithParamInterface<int16_t> {};

TEST_P(PciTypes, AttachesBySlotAndByScan) {
    PciRig rig = AddPciCard(GetParam(), bus::PciPlace{3, 12, 0}, CardBase);
    ASSERT_EQ(SetBoardAttr(0, GetParam(), 3u << 16 | 12), 1);
    ASSERT_EQ(SetBoardAttr(1, GetParam(), 0), 0) << "the card is held by slot 0";
    EXPECT_EQ(GetFaultFlags(1), 0x10u);
    ASSERT_EQ(SetBoardAttr(0, GetParam(), 0), 1) << "released first, then found by scanning";
    EXPECT_EQ(GetBoardAdrs(0), 3u << 16 | 12);
    ResetBoard(0);
    EXPECT_EQ(GetFaultFlags(0), 0u);
    EXPECT_EQ(GetProductID(0), GetParam());
    // Attach calls and one reset have gone by. Four writes in all mean that only the reset touched
    // the bridge.
    EXPECT_EQ(rig.card.BridgeWrites().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(AllPciTypes, PciTypes, ::testing::Values(320, 321, 322, 323));

// The card sits at function 1, and an address can only name bus and slot. The lookup therefore
// asks for function 0, finds no card and raises 0x10 before any registration is tried.
TEST_F(PciBoards, GivenAddressUsesFunctionZero) {
    AddPciCard(321, bus::PciPlace{1, 5, 1}, CardBase);
    EXPECT_EQ(SetBoardAttr(0, 321, Slot1_5Address), 0);
    EXPECT_EQ(GetFaultFlags(0), 0x10u);
    EXPECT_EQ(driver.Counts().registerCard, 0);
}

// The cards are added with bus 2 ahead of bus 1, so the result 0x20009 shows that the driver's
// order decides and not the lowest bus number. The 320 card comes first of all and is passed over
// because its type differs.
TEST_F(PciBoards, ScanTakesTheFirstMatchingCardInDriverOrder) {
    AddPciCard(320, bus::PciPlace{0, 3, 0}, 0xC000);
    AddPciCard(321, bus::PciPlace{2, 9, 0}, 0xD000);
    AddPciCard(321, bus::PciPlace{1, 4, 0}, 0xE000);
    ASSERT_EQ(SetBoardAttr(0, 321, 0), 1);
    EXPECT_EQ(GetBoardAdrs(0), 2u << 16 | 9);
    EXPECT_EQ(driver.Counts().scan, 1);
    ASSERT_EQ(SetBoardAttr(1, 321, 0), 1) << "the second card is taken by the next scan";
    EXPECT_EQ(GetBoardAdrs(1), 1u << 16 | 4);
    ASSERT_EQ(SetBoardAttr(2, 320, 0), 1);
    EXPECT_EQ(GetBoardAdrs(2), 3u);
}

TEST_F(PciBoards, RefusedRegistrationIsPassedOver) {
    AddPciCard(321, bus::PciPlace{2, 9, 0}, 0xD000);
    AddPciCard(321, bus::PciPlace{1, 4, 0}, 0xE000);
    driver.RefuseRegistrationAt(0xD000);
    ASSERT_EQ(SetBoardAttr(0, 321, 0), 1);
    EXPECT_EQ(GetBoardAdrs(0), 1u << 16 | 4);
    // registerCard counts attempts, the refused one at 0xD000 included, while Registrations counts
    // what is still held. A refusal makes the scan go on to the next card instead of failing the
    // attach.
    EXPECT_EQ(driver.Counts().registerCard, 2);
    EXPECT_EQ(driver.Registrations(), 1u);
}

TEST_F(PciBoards, CardOfAnotherIdentityIsNotTaken) {
    struct Case {
        const char* name;
        uint16_t vendor;
        uint16_t id;
    };
    // Each case spoils one half of the identity. The first keeps the subsystem vendor and changes
    // the id, the second keeps the id and changes the vendor, so a match on one half alone is not
    // enough.
    for (const Case& c : {Case{"321 card attached as 320", 0x5A17, 321}, Case{"another subsystem vendor", 0x1234, 320}}) {
        SCOPED_TRACE(c.name);
        PciRig rig = AddPciCard(320, Slot1_5, CardBase);
        rig.card.SetSubsystemIds(c.vendor, c.id);
        EXPECT_EQ(SetBoardAttr(0, 320, Slot1_5Address), 0);
        EXPECT_EQ(GetFaultFlags(0), 0x10u);
        EXPECT_EQ(SetBoardAttr(0, 320, 0), 0) << "nor by scanning";
        EXPECT_EQ(GetFaultFlags(0), 0x10u);
        rig.card.SetSubsystemIds(0x5A17, 999);  // out of the way of the next case
    }
    // Identity is checked before registration, so a card that does not match is never claimed, not
    // even for a moment.
    EXPECT_EQ(driver.Counts().registerCard, 0);
}

TEST_F(PciBoards, ScanThatFindsNothingClosesTheHandleOnly) {
    EXPECT_EQ(SetBoardAttr(0, 322, 0), 0);
    EXPECT_EQ(GetFaultFlags(0), 0x10u);
    const sim::DriverCounts counts = driver.Counts();
    // A scan needs an open driver handle. When it finds no card there is nothing to unregister,
    // but the handle still has to be closed.
    EXPECT_EQ(counts.scan, 1);
    EXPECT_EQ(counts.unregisterCard, 0);
    EXPECT_EQ(counts.closes, 1);
}

TEST_F(PciBoards, RangesAreToldApartByLengthAndType) {
    PciRig rig = AddPciCard(321, Slot1_5, CardBase);
    // This item has the same length, 256, as one of the ranges the board needs, so length alone
    // cannot tell them apart: the item's type must be looked at too.
    rig.card.AddDescriptionItem({2, 0xF0000000, 256});          // a memory range: ignored
    rig.card.AddDescriptionItem({bus::IoRangeItem, 0xB000, 64});  // no range of this length
    rig.card.AddDescriptionItem({bus::IoRangeItem, 0xB100, 32});  // a second status range: the later wins
    ASSERT_EQ(SetBoardAttr(0, 321, Slot1_5Address), 1);
    EXPECT_EQ(StatusRegisterRead(), 0xB100u + 0x1C) << "the later status range wins";
    // The extra items must not disturb the other two ranges, so the bridge and the mailbox are
    // tried as well.
    ExpectBridgeAndMailboxOf(rig);
}

TEST_F(PciBoards, ResetWritesTheBridgeSequence) {
    PciRig rig = AddPciCard(323, Slot1_5, CardBase);
    ASSERT_EQ(SetBoardAttr(0, 323, Slot1_5Address), 1);
    ResetBoard(0);
    EXPECT_EQ(GetFaultFlags(0), 0u);
    // All four values share 0x00684042. Bit 30 is raised and dropped, then bit 25 is raised and
    // dropped, and the order matters because the list is compared element by element.
    EXPECT_EQ(rig.card.BridgeWrites(), (std::vector<uint32_t>{0x40684042, 0x00684042, 0x02684042, 0x00684042}));
    EXPECT_EQ(rig.firmware.Counters().resets, 1);
    EXPECT_EQ(driver.Counts().outDword, 4);
}

TEST_F(PciBoards, ReadsSixteenChannelsInTwoExchanges) {
    PciRig rig = Attached(321);
    rig.firmware.Update([&](sim::BoardSettings& s) {
        for (int16_t ch = 0; ch < 16; ++ch) s.RawCount(ch) = static_cast<int16_t>(ch * 1000 - 7000);
    });
    // Channel 9 has the count 2000. Type 0 makes it 2.0 where the default type would give 1.0, so
    // a conversion that used one type for the whole group would show up.
    SetSensorType(0, 9, 0);
    // SetSensorType sends a command of its own, which must not appear among the two group reads.
    rig.firmware.ClearLog();
    driver.ResetCounts();
    std::array<double, 16> values{};
    GetAllSensors(0, values.data());
    EXPECT_EQ(rig.firmware.Commands(), (Commands{{0x58}, {0x59}}));
    // Counts -7000, -6000, ... 8000; sensor type 2 (0.0005 per count), but
    // channel 9 at type 0 (0.001 per count).
    constexpr std::array<double, 16> Expected{-3.5, -3.0, -2.5, -2.0, -1.5, -1.0, -0.5, 0.0,
                                              0.5,  2.0,  1.5,  2.0,  2.5,  3.0,  3.5,  4.0};
    for (std::size_t ch = 0; ch < 16; ++ch) EXPECT_DOUBLE_EQ(values[ch], Expected[ch]) << ch;
    // Per group: a status read, the command byte, the handshake write, a
    // status read for the reply, 16 reply bytes, the handshake read.
    EXPECT_EQ(driver.Counts().Transfers(), 42);
    EXPECT_EQ(rig.card.StrayAccesses(), 0);
}

TEST_F(PciBoards, ExchangesEveryCommandOfTheStandardSet) {
    PciRig rig = Attached(320);
    rig.firmware.Update([&](sim::BoardSettings& s) {
        s.AmbientTenths(0) = 250;
        s.firmwareVersion = 0x0123;
        s.RawCount(3) = 600;
    });
    EXPECT_DOUBLE_EQ(GetAmbientTemp(0, 0), 25.0);
    // 0x0123 is 291, so the two bytes of the version word arrive in the right order.
    EXPECT_EQ(GetFWVersion(0), 291);
    EXPECT_DOUBLE_EQ(GetSensorData(0, 3), 600 * 0.0005);
    SetGageCal(0, 2, 1.0, 0x1234);
    double value = 0;
    int16_t word = 0;
    GetGageCal(0, 2, &value, &word);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(word, 0x1234);
    SetFilter(0, 1, 4);
    SetGageSpan(0, 0, 1000);
    EXPECT_EQ(rig.firmware.Channel(1).filter, 4);
    EXPECT_EQ(rig.firmware.Channel(0).span, 1000);
    EXPECT_EQ(GetFaultFlags(0), 0u);
    EXPECT_EQ(rig.firmware.Counters().incompleteCommands, 0);
    EXPECT_EQ(rig.card.GappedCommands(), 0);
}

TEST_F(PciBoards, LongestCommandFitsTheCommandArea) {
    PciRig rig = Attached(320);
    SetCoefficients(0, 1, 1.0, -5.0, 0.5);
    // One byte holds the operation and the channel, and three WireFloats of four bytes follow: 1 +
    // 3 x 4 = 13, within the 16 bytes of the command area.
    EXPECT_EQ(rig.card.LongestCommand(), 13u);
    EXPECT_EQ(rig.firmware.Channel(1).coefficients, (std::array<double, 3>{1.0, -5.0, 0.5}));
}

// A command longer than the 16-byte area is refused whole: nothing of it
// reaches the card, CommandFault is raised, and nothing is written past
// the mailbox.
TEST_F(PciBoards, CommandLongerThanTheAreaIsRefusedWhole) {
    PciRig rig = Attached(320);
    // The commands are built on the Board itself, because the longest one of the standard set has
    // only 13 bytes and cannot reach the limit.
    Board& board = SlotBoard(0);
    board.BeginCommand();
    for (int i = 0; i < 16; ++i) board.PutByte(0x48);
    board.SendCommand();
    EXPECT_EQ(GetFaultFlags(0), 0u) << "exactly 16 bytes fit";
    EXPECT_EQ(rig.card.LongestCommand(), 16u);
    // 0x48 is a complete one-byte command, so the firmware logs each byte as a command of its own
    // and 16 entries show that all of them arrived.
    EXPECT_EQ(rig.firmware.Commands().size(), 16u);

    driver.ResetCounts();
    const int handshakes = rig.card.Handshakes();
    board.BeginCommand();
    for (int i = 0; i < 17; ++i) board.PutByte(0x48);
    board.SendCommand();
    EXPECT_EQ(GetFaultFlags(0), 0x02u);
    // The length is checked before the ready wait, so a refused command does not even read the
    // status.
    EXPECT_EQ(driver.Counts().Transfers(), 0);
    EXPECT_EQ(rig.card.Handshakes(), handshakes);
    EXPECT_EQ(driver.StrayTransfers(), 0);
    EXPECT_EQ(rig.card.StrayAccesses(), 0);

    ResetBoard(0);
    SetFilter(0, 0, 5);
    EXPECT_EQ(rig.firmware.Channel(0).filter, 5) << "ResetBoard clears the refusal";
}

TEST_F(PciBoards, ZeroAndNegativeReplyCounts) {
    PciRig rig = Attached(321);
    Board& board = SlotBoard(0);
    board.BeginCommand();
    board.PutByte(0x48);
    // ReceiveReply sends the pending command first. A count of 0 then means that no reply is
    // expected, so the mailbox is not looked at again.
    board.ReceiveReply(0);
    sim::DriverCounts counts = driver.Counts();
    EXPECT_EQ(counts.inByte, 1) << "only the ready wait: no reply wait, no handshake read";
    EXPECT_EQ(counts.outByte, 2) << "the command byte and the handshake write";
    EXPECT_EQ(rig.firmware.Commands(), (Commands{{0x48}}));

    driver.ResetCounts();
    board.BeginCommand();
    board.PutByte(0x01);
    // A negative count differs from 0: the reply is waited for and acknowledged by the handshake
    // read, but none of its bytes are fetched.
    board.ReceiveReply(-1);
    // ReceiveReply has already sent and emptied the command, so this call must add nothing. A
    // leftover byte would cost another ready wait and make the count 4.
    board.SendCommand();
    counts = driver.Counts();
    EXPECT_EQ(counts.inByte, 3) << "ready wait, reply wait, handshake read; no reply byte";
    EXPECT_EQ(rig.firmware.ReadStatus() & 0x40, 0) << "the reply was acknowledged";
}

TEST_F(PciBoards, NoRegisterAccessOnPci) {
    Attached(321);
    EXPECT_EQ(DiagFunc3(0, static_cast<int32_t>(CardBase + 0x1C)), 0);
    DiagFunc4(0, static_cast<int32_t>(CardBase + 0x2EB), 0);
    EXPECT_EQ(driver.Counts().Transfers(), 0);
}

TEST_F(PciBoards, StatusFlagsShowAllEightBits) {
    PciRig rig = Attached(321);
    rig.firmware.Update([&](sim::BoardSettings& s) {
        s.statusLowBits = 0x0F;
        s.statusBit5 = true;
    });
    // Ready is 0x80, bit 5 is 0x20 and the low bits are 0x0F, together 0xAF. Port boards mask the
    // low four bits away.
    EXPECT_EQ(GetStatusFlags(0), 0xAF);
}


class PciResetFaults : public PciBoards, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(PciResetFaults, SetTheFaultsOfTheMailboxState) {
    const ResetCase& c = GetParam();
    PciRig rig = AddPciCard(321, Slot1_5, CardBase);
    rig.firmware.Update([&](sim::BoardSettings& s) { s.fault = c.fault; });
    // The attach succeeds even with the fault planted, because it moves no byte. The fault first
    // shows when the reset looks at the status.
    ASSERT_EQ(SetBoardAttr(0, 321, Slot1_5Address), 1);
    ExpectResetOutcome(c);
}

// The expected bits add up: 0x01 for a reply fault, 0x02 for a command fault, 0x04 for a failed
// reset. A status of all ones looks ready but also shows a reply that never goes away, hence 0x05,
// while all zeros never looks ready, hence 0x06.
INSTANTIATE_TEST_SUITE_P(
    Faults, PciResetFaults,
    ::testing::Values(ResetCase{"NoBoardReadsAllOnes", sim::FirmwareFault::NoBoard, 0x05, true},
                      ResetCase{"StuckLow", sim::FirmwareFault::StuckLow, 0x06, false},
                      ResetCase{"NeverReady", sim::FirmwareFault::SlowReady, 0x02, false},
                      ResetCase{"ResetNeverClears", sim::FirmwareFault::ResetNeverClears, 0x06, true},
                      ResetCase{"ResetIgnored", sim::FirmwareFault::ResetIgnored, 0x04, false}),
    [](const ::testing::TestParamInfo<ResetCase>& p) { return p.param.name; });

TEST_F(PciBoards, FaultsBlockTheirDirectionUntilReset) {
    PciRig rig = Attached(321);
    rig.firmware.Update([&](sim::BoardSettings& s) { s.RawCount(0) = 42; });
    ASSERT_EQ(DiagFunc2(0, 0), 42);
    rig.firmware.Update([&](sim::BoardSettings& s) {
        // The new count lets a stale answer be told from a fresh one: 42 means the old reply
        // buffer, 43 a real exchange.
        s.RawCount(0) = 43;
        s.fault = sim::FirmwareFault::SlowReply;
    });
    EXPECT_EQ(DiagFunc2(0, 0), 42);
    EXPECT_EQ(GetFaultFlags(0), 0x01u);
    const int handshakes = rig.card.Handshakes();
    driver.ResetCounts();
    EXPECT_EQ(DiagFunc2(0, 0), 42);
    EXPECT_EQ(rig.card.Handshakes(), handshakes + 1) << "commands still go";
    EXPECT_EQ(driver.Counts().inByte, 1) << "only the ready wait: no reply is waited for or read";

    rig.firmware.Update([&](sim::BoardSettings& s) { s.fault = sim::FirmwareFault::SlowReady; });
    SetFilter(0, 0, 1);
    // The faults accumulate. 0x01 is still set from the missing reply, and the command that never
    // finds the board ready adds 0x02.
    EXPECT_EQ(GetFaultFlags(0), 0x03u);
    driver.ResetCounts();
    SetFilter(0, 0, 1);
    EXPECT_EQ(driver.Counts().Transfers(), 0);

    rig.firmware.Update([&](sim::BoardSettings& s) { s.fault = sim::FirmwareFault::None; });
    ResetBoard(0);
    EXPECT_EQ(GetFaultFlags(0), 0u);
    EXPECT_EQ(DiagFunc2(0, 0), 43);
}

TEST_F(PciBoards, UnloadReleasesEveryCard) {
    AddPciCard(320, bus::PciPlace{0, 3, 0}, 0xC000);
    AddPciCard(321, bus::PciPlace{2, 9, 0}, 0xD000);
    // Slots 4 and 9 leave gaps before and between them, so the unload cannot stop at the first
    // empty slot.
    ASSERT_EQ(SetBoardAttr(4, 320, 0), 1);
    ASSERT_EQ(SetBoardAttr(9, 321, 0), 1);
    EXPECT_EQ(driver.Registrations(), 2u);
    LibraryUnload();
    EXPECT_EQ(driver.Registrations(), 0u);
    EXPECT_EQ(driver.OpenHandles(), 0);
    EXPECT_THAT(driver.Errors(), ::testing::IsEmpty());
    // Loads the library again, so that it is in the same state after the test body as before it.
    LibraryLoad(platform);
}

}  // namespace
}  // namespace pelmora::test
