// Boards of every local-bus kind attach, reset and read all their channels
// through the Linux driver device, with the library's own request blocks;
// and the registrations it refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "src/bus/DriverBlocks.h"
#include "tests/linuxhw/LinuxBench.h"

namespace pelmora::test {
namespace {

// One kind of board with what its attach must lead to. The address given and the address answered
// differ only when the card is found by a scan.
struct BoardCase {
    const char* name;
    int16_t type;
    uint32_t address;          // what SetBoardAttr is given
    uint32_t boardAddress;     // what GetBoardAdrs answers
    // barFile is relative to the fake root and is empty for a plain port range.
    std::vector<OpenedRange> ranges;  // what the device opened for it
};

class EveryKind : public LinuxBench, public ::testing::WithParamInterface<BoardCase> {};

std::string Bar(int n) { return "sys/bus/pci/devices/0000:02:07.0/resource" + std::to_string(n); }

TEST_P(EveryKind, AttachesResetsAndReadsEveryChannel) {
    const BoardCase& c = GetParam();
    // Declares the ranges of both port-board cases, among comments the parser has to skip. The PCI
    // case needs no line here, as its ranges come from sysfs.
    root.WritePortsConf("# the lab's boards\n0x300 2\n0x310 2   # alternate set\n");
    sim::BoardFirmware& fw = c.type == 321 ? AddPciCard(321, "0000:02:07.0", {2, 7, 0}, 0xD000)
                                           : AddPortBoard(c.type, c.address);
    fw.Update([&](sim::BoardSettings& s) {
        // Every channel gets its own value, 1000 for channel 0 up to 1555 for channel 15, so a
        // swapped or repeated channel shows.
        for (int ch = 0; ch < 16; ++ch) s.RawCount(ch) = static_cast<int16_t>(1000 + 37 * ch);
    });

    ASSERT_EQ(SetBoardAttr(0, c.type, c.address), 1);
    EXPECT_EQ(GetBoardAdrs(0), c.boardAddress);
    ResetBoard(0);
    ASSERT_EQ(GetFaultFlags(0), 0u);
    EXPECT_EQ(GetProductID(0), c.type);

    // The same counts are read by both routes, all sixteen at once and one channel at a time, and
    // must agree.
    std::array<int16_t, 16> all{};
    DiagFunc1(0, all.data());
    for (int ch = 0; ch < 16; ++ch) {
        EXPECT_EQ(all[static_cast<std::size_t>(ch)], 1000 + 37 * ch) << "channel " << ch;
        EXPECT_EQ(DiagFunc2(0, ch), 1000 + 37 * ch) << "channel " << ch;
    }
    EXPECT_EQ(GetFaultFlags(0), 0u);
    // The simulated port space counts each access that no device claims, so 0 means the library
    // stayed on the board's own ports.
    EXPECT_EQ(ports.StrayAccesses(), 0);

    // The order counts too: ranges are compared by index, for the PCI card BAR 0, 1 and 2. Its
    // memory BAR 3 must not be opened.
    const std::vector<OpenedRange> opened = ports.Opened();
    ASSERT_EQ(opened.size(), c.ranges.size());
    for (std::size_t i = 0; i < opened.size(); ++i) {
        EXPECT_EQ(opened[i].base, c.ranges[i].base) << i;
        EXPECT_EQ(opened[i].length, c.ranges[i].length) << i;
        // The root is joined only to a named BAR file; joined to an empty path it would no longer
        // equal the empty barFile of a port range.
        EXPECT_EQ(opened[i].barFile, c.ranges[i].barFile.empty() ? c.ranges[i].barFile : root / c.ranges[i].barFile);
    }
}

// An address of 0 asks for a scan on the PCI type. The answer holds the bus in the upper half and
// the slot in the lower: bus 2, slot 7 is 0x00020007.
INSTANTIATE_TEST_SUITE_P(
    Linux, EveryKind,
    ::testing::Values(BoardCase{"Port213", 213, 0x300, 0x300, {{0x300, 2, {}}}},
                      BoardCase{"Alt541", 541, 0x310, 0x310, {{0x310, 2, {}}}},
                      BoardCase{"Pci321ByScan", 321, 0, 0x00020007,
                                {{0xD000, 32, Bar(0)}, {0xD100, 128, Bar(1)}, {0xD200, 256, Bar(2)}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LinuxBench, AScanPassesOverOtherCardsAndTakesTheFirstOfTheType) {
    // In scan order: a card of another type, a bridge of someone else's
    // make, then two of ours; a card in PCI domain 1 is never listed.
    AddPciCard(320, "0000:01:03.0", {1, 3, 0}, 0xC000);
    // Same vendor, device and subsystem id as a real 321; only the subsystem vendor 0x1234 tells
    // it apart.
    root.AddPciFunction("0000:01:04.0", PlxVendor, Plx9050, 0x1234, 321, {{0xC400, 32}, {0xC500, 128}, {0xC600, 256}});
    AddPciCard(321, "0000:03:01.0", {3, 1, 0}, 0xE000);
    AddPciCard(321, "0000:03:02.0", {3, 2, 0}, 0xE400);
    root.AddPciFunction("0001:00:01.0", PlxVendor, Plx9050, FamilyVendor, 321, {{0xF000, 32}, {0xF100, 128}, {0xF200, 256}});
    ASSERT_EQ(SetBoardAttr(0, 321, 0), 1);
    EXPECT_EQ(GetBoardAdrs(0), 0x00030001u);
    ASSERT_EQ(SetBoardAttr(1, 321, 0), 1) << "the first card is held: the scan goes on to the next";
    EXPECT_EQ(GetBoardAdrs(1), 0x00030002u);
    // Both matching cards are held by now. Had the foreign card or the one in domain 1 counted,
    // this attach would have found it.
    EXPECT_EQ(SetBoardAttr(2, 321, 0), 0);
    EXPECT_EQ(GetFaultFlags(2), 0x10u);
}

TEST_F(LinuxBench, ACardOfSomeoneElsesMakeIsNeverOpenedEvenIfTheLibraryTried) {
    // The bridge of the family, but another subsystem vendor: the card-info
    // answer still describes it, yet its BARs are no range to register.
    root.AddPciFunction("0000:04:00.0", PlxVendor, Plx9050, 0x1234, 321, {{0xC000, 32}});
    // With the BAR file mapped the port space would open it, so the empty list at the end shows
    // that the driver device itself refused.
    ports.MapBarFile(root / "sys/bus/pci/devices/0000:04:00.0/resource0", 0xC000);
    platform::DriverDevice::Handle h = 0;
    ASSERT_TRUE(device.Open(h));
    bus::CardInfoBlock info(bus::PciPlace{4, 0, 0});
    ASSERT_TRUE(device.Control(h, bus::PciCardInfoRequest, info.Bytes()));
    bus::CardBlock card;
    card.SetDescription(info.Description());
    ASSERT_EQ(card.ItemCount(), 1u);
    EXPECT_EQ(card.Item(0).base, 0xC000u);
    // The request itself succeeds; the refusal is told by the card handle of 0.
    ASSERT_TRUE(device.Control(h, bus::RegisterCardRequest, card.Bytes()));
    EXPECT_EQ(card.CardHandle(), 0u);
    EXPECT_THAT(ports.Opened(), ::testing::IsEmpty());
    device.Close(h);
}

struct RefusalCase {
    const char* name;
    const char* portsConf;  // nullptr: no file
    bool accessRefused;
};

class PortRangeRefusal : public LinuxBench, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PortRangeRefusal, GivesAttachFaultAndTouchesNoPort) {
    const RefusalCase& c = GetParam();
    if (c.portsConf != nullptr) root.WritePortsConf(c.portsConf);
    // Stands for a range that is declared but whose ports the system will not open.
    ports.Refuse(c.accessRefused);
    // The board is present in every case, so the fault cannot come from an empty address.
    AddPortBoard(213, 0x300);
    EXPECT_EQ(SetBoardAttr(0, 213, 0x300), 0);
    EXPECT_EQ(GetFaultFlags(0), 0x10u);
    EXPECT_THAT(ports.Opened(), ::testing::IsEmpty());
}

// A 213 needs 0x300 and 0x301 inside one declaration. "0x2FF 2" covers 0x2FF and 0x300 and so
// misses the second port, and two adjoining declarations of one port each are not joined.
INSTANTIATE_TEST_SUITE_P(
    Linux, PortRangeRefusal,
    ::testing::Values(RefusalCase{"NoPortsConf", nullptr, false},
                      RefusalCase{"EmptyPortsConf", "# no boards here\n", false},
                      RefusalCase{"OnlyTheDataPortDeclared", "0x300 1\n", false},
                      RefusalCase{"TheRangeBelowDeclared", "0x2FF 2\n", false},
                      RefusalCase{"SplitOverTwoDeclarations", "0x300 1\n0x301 1\n", false},
                      RefusalCase{"ABadLineIsNoDeclaration", "0x300 two\n", false},
                      RefusalCase{"DeclaredButNoAccess", "0x300 2\n", true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LinuxBench, ARangeInsideALargerDeclarationAttaches) {
    // Covers 0x2F0 to 0x30F, with 0x300 and 0x301 in the middle.
    root.WritePortsConf("0x2F0 0x20\n");
    AddPortBoard(213, 0x300);
    EXPECT_EQ(SetBoardAttr(0, 213, 0x300), 1);
}

TEST_F(LinuxBench, OneRangeIsHeldByOneBoardOfTheProcess) {
    root.WritePortsConf("0x300 2\n");
    AddPortBoard(213, 0x300);
    ASSERT_EQ(SetBoardAttr(0, 213, 0x300), 1);
    // Another type at the same address is refused as well: what is held is the range, whatever the
    // board type.
    EXPECT_EQ(SetBoardAttr(1, 541, 0x300), 0);
    EXPECT_EQ(GetFaultFlags(1), 0x10u);
    // Attaching slot 0 anew releases its range first: then slot 1 gets it.
    EXPECT_EQ(SetBoardAttr(0, 210, 0), 0);
    // The attach of slot 0 just above returned 0, yet the range is free: the old one is given up
    // whether or not the new attach succeeds.
    EXPECT_EQ(SetBoardAttr(1, 213, 0x300), 1);
}

TEST_F(LinuxBench, TransfersReachOnlyThePortsRegisteredOnTheirHandle) {
    root.WritePortsConf("0x300 2\n0x310 2\n");
    sim::BoardFirmware& fw = AddPortBoard(213, 0x300);
    // Declared and simulated but not registered on any handle, so a refusal at 0x310 can only come
    // from the missing registration.
    AddPortBoard(213, 0x310);
    platform::DriverDevice::Handle h = 0, other = 0;
    ASSERT_TRUE(device.Open(h));
    ASSERT_TRUE(device.Open(other));
    bus::CardBlock card;
    card.SetItemCount(1);
    card.SetItem(0, bus::CardItem{bus::IoRangeItem, 1, 0x300, 2});
    ASSERT_TRUE(device.Control(h, bus::RegisterCardRequest, card.Bytes()));
    ASSERT_NE(card.CardHandle(), 0u);

    // The data byte is preset to 0x5C, so a transfer that is refused can be told from one that
    // stored a value; done receives what Control returned.
    const auto read = [&](platform::DriverDevice::Handle on, uint32_t port, bool& done) {
        bus::TransferBlock t(bus::ReadByteCommand, port);
        t.SetDataByte(0x5C);
        done = device.Control(on, bus::TransferRequest, t.Bytes());
        return t.DataByte();
    };
    bool done = false;
    EXPECT_EQ(read(h, 0x301, done), 0x80);  // the status port: ready for a command
    EXPECT_TRUE(done);
    // The neighbours on either side of the registered pair, then both ports of the second board.
    for (uint32_t port : {0x2FFu, 0x302u, 0x310u, 0x311u}) {
        EXPECT_EQ(read(h, port, done), 0x5C) << port;  // the block is left as it was
        EXPECT_FALSE(done) << port;
    }
    EXPECT_EQ(read(other, 0x301, done), 0x5C) << "another handle reaches nothing of this registration";
    EXPECT_FALSE(done);
    // The first port is registered, but a dword covers 0x300 to 0x303 and the registration ends at
    // 0x301.
    bus::TransferBlock dword(bus::WriteDwordCommand, 0x300);
    dword.SetDataDword(0x02684042);
    EXPECT_FALSE(device.Control(h, bus::TransferRequest, dword.Bytes())) << "four ports from 0x300 leave the range";
    EXPECT_EQ(fw.Counters().unknownBytes, 0);

    // The block still carries the card handle from its registration. Port 0x301 gave 0x80 through
    // this handle before, so the 0x5C that follows shows the range is gone while the handle stays
    // open.
    ASSERT_TRUE(device.Control(h, bus::UnregisterCardRequest, card.Bytes()));
    EXPECT_EQ(read(h, 0x301, done), 0x5C);
    EXPECT_FALSE(done);
    device.Close(h);
    device.Close(other);
}

}  // namespace
}  // namespace pelmora::test
