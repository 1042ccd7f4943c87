// The system's files as the Linux driver device reads them: the
// administrator's ports.conf, and sysfs's names, ids and resource table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "src/bus/DriverBlocks.h"
#include "src/platform/linux/LinuxDriverDevice.h"
#include "src/platform/linux/PortsConf.h"
#include "src/platform/linux/RangeLocks.h"
#include "src/platform/linux/SysfsPci.h"
#include "tests/linuxhw/FakeRoot.h"
#include "tests/linuxhw/SimPortSpace.h"

namespace pelmora::test {
namespace {

using platform::linuxhw::ParsePortsConf;
using platform::linuxhw::PortsConf;

// Each line shape the parser accepts appears once: a comment on its own, an empty line, leading
// blanks, a tab between the numbers and a comment behind them. Decimal 784 is 0x310, so one line
// may mix number bases.
TEST(PortsConfFile, RangesCommentsAndBlankLines) {
    const PortsConf conf = ParsePortsConf("# boards in the rack\n\n0x300 2\n  784 0x2 # 0x310, decimal\n0x2F0\t16\n");
    ASSERT_EQ(conf.ranges.size(), 3u);
    EXPECT_EQ(conf.ranges[0].base, 0x300u);
    EXPECT_EQ(conf.ranges[0].length, 2u);
    EXPECT_EQ(conf.ranges[1].base, 0x310u);
    EXPECT_EQ(conf.ranges[1].length, 2u);
    EXPECT_EQ(conf.ranges[2].base, 0x2F0u);
    EXPECT_EQ(conf.ranges[2].length, 16u);
    EXPECT_TRUE(conf.badLines.empty());
    EXPECT_TRUE(conf.Declares(0x300, 2));
    // The third range, 0x2F0 with length 16, ends at 0x2FF, so 0x2FE..0x2FF just fits.
    EXPECT_TRUE(conf.Declares(0x2FE, 2));
    // Touching ranges are not merged: 0x2F0..0x2FF and 0x300..0x301 cover both ports between them,
    // yet a request has to lie within one range.
    EXPECT_FALSE(conf.Declares(0x2FF, 2)) << "0x2FF..0x300 spans two ranges";
    // 0x301..0x302 runs one port past the end of 0x300..0x301.
    EXPECT_FALSE(conf.Declares(0x301, 2));
}

struct BadLine {
    const char* line;
    const char* why;
};

TEST(PortsConfFile, BadLinesAreReportedWithTheirNumbersAndIgnored) {
    // The order matters, because each case's position decides the line number expected for it
    // below.
    const BadLine cases[] = {
        {"0x300", "expected two numbers, the first port and the length"},
        {"0x300 2 3", "expected two numbers, the first port and the length"},
        {"port 2", "the first port 'port' is not a number"},
        {"0x300 two", "the length 'two' is not a number"},
        {"0x300 -2", "the length '-2' is not a number"},
        {"0x300 0", "a range of length 0"},
        {"0xFFFF 2", "the range runs past port 0xFFFF"},
        {"0x10000 1", "the range runs past port 0xFFFF"},
    };
    std::string text = "0x300 2\n";
    for (const BadLine& c : cases) text += std::string(c.line) + "  # a comment\n";
    const PortsConf conf = ParsePortsConf(text);
    ASSERT_EQ(conf.ranges.size(), 1u);
    ASSERT_EQ(conf.badLines.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(conf.badLines[i].number, static_cast<int>(i) + 2) << cases[i].line;
        // The reported text is the line as written, trailing comment included, although the
        // comment plays no part in judging the numbers.
        EXPECT_EQ(conf.badLines[i].text, std::string(cases[i].line) + "  # a comment");
        EXPECT_EQ(conf.badLines[i].why, cases[i].why) << cases[i].line;
    }
}

TEST(PortsConfFile, AMissingFileDeclaresNothing) {
    FakeRoot root;
    const PortsConf conf = platform::linuxhw::ReadPortsConf(root.Path());
    // A missing file is reported through this flag and leaves an empty set of ranges. Once the
    // file exists, a second read of the same root finds it.
    EXPECT_FALSE(conf.found);
    EXPECT_FALSE(conf.Declares(0x300, 2));
    root.WritePortsConf("0x300 2\n");
    EXPECT_TRUE(platform::linuxhw::ReadPortsConf(root.Path()).Declares(0x300, 2));
}

TEST(RangeLockFile, MadeOpenToEveryUserAndNeverFollowedThroughALink) {
    FakeRoot root;
    // Under this umask a file created with mode 0666 would end up as 0600, so the check below
    // passes only if the lock code sets the mode regardless of the umask.
    const mode_t saved = umask(077);
    {
        // The inner scope destroys this lock set before its file is inspected and replaced.
        platform::linuxhw::RangeLockSet first(root.Path());
        EXPECT_EQ(first.Hold(0x300, 2), platform::linuxhw::LockOutcome::Held);
    }
    // The umask belongs to the whole process, so it is restored before anything else creates
    // files.
    umask(saved);
    const auto file = platform::linuxhw::RangeLockFile(root.Path());
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0666));
    // perms::mask keeps the sticky bit, which perms::all would drop. In a directory open to
    // everyone, that bit stops users from removing each other's files.
    EXPECT_EQ(std::filesystem::status(file.parent_path()).permissions() & std::filesystem::perms::mask,
              std::filesystem::perms(01777));

    // Someone else's file put in its place as a link is neither opened nor changed.
    std::filesystem::remove(file);
    // The link's target starts as 0600, so opening up the mode through the link would show as
    // 0666.
    FakeRoot::WriteFile(root / "victim", "keep");
    std::filesystem::permissions(root / "victim", std::filesystem::perms(0600));
    std::filesystem::create_symlink(root / "victim", file);
    platform::linuxhw::RangeLockSet linked(root.Path());
    EXPECT_EQ(linked.Hold(0x300, 2), platform::linuxhw::LockOutcome::NoLockFile);
    EXPECT_EQ(std::filesystem::status(root / "victim").permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0600));
}

TEST(SysfsResources, BarsInUseInBarOrderWithTheirKind) {
    // Each line holds start, end and flags, and its position is the BAR's index. An all-zero line
    // is an unused BAR that still takes up its index, so the range at 0xD100 is BAR 3 although it
    // is the third one returned. The end is inclusive: 0xD01F - 0xD000 + 1 = 32. Flag bit 0x100
    // marks I/O, 0x200 memory.
    const std::string resource =
        "0x000000000000d000 0x000000000000d01f 0x0000000000040101\n"
        "0x00000000fe000000 0x00000000fe000fff 0x0000000000040200\n"
        "0x0000000000000000 0x0000000000000000 0x0000000000000000\n"
        "0x000000000000d100 0x000000000000d17f 0x0000000000040101\n"
        "0x0000000000000000 0x0000000000000000 0x0000000000000000\n"
        "0x0000000000000000 0x0000000000000000 0x0000000000000000\n"
        "0x00000000fd000000 0x00000000fd00ffff 0x0000000000046200\n";  // the ROM: no BAR
    const auto bars = platform::linuxhw::ParsePciResources(resource);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].index, 0);
    EXPECT_TRUE(bars[0].io);
    EXPECT_EQ(bars[0].start, 0xD000u);
    EXPECT_EQ(bars[0].length, 32u);
    EXPECT_EQ(bars[1].index, 1);
    EXPECT_FALSE(bars[1].io);
    EXPECT_EQ(bars[1].length, 0x1000u);
    EXPECT_EQ(bars[2].index, 3);
    EXPECT_EQ(bars[2].start, 0xD100u);
    EXPECT_EQ(bars[2].length, 128u);
}

TEST(SysfsNames, FunctionNamesReadBackAndOthersDoNot) {
    const auto a = platform::linuxhw::ParsePciName("0000:1f:05.3");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->bus, 0x1Fu);
    EXPECT_EQ(a->slot, 5u);
    EXPECT_EQ(a->function, 3u);
    EXPECT_EQ(platform::linuxhw::PciName(*a), "0000:1f:05.3");
    // Slots have five bits and functions three, so slot 0x20 and function 8 are out of range. The
    // others are a bus directory's name, a name with a character left over, and an empty one.
    for (const char* name : {"0000:00:20.0", "0000:00:01.8", "pci0000:00", "0000:00:01.0x", ""}) {
        EXPECT_FALSE(platform::linuxhw::ParsePciName(name)) << name;
    }
    // A bus and slot word beyond PCI's numbers names no function at all.
    EXPECT_EQ(platform::linuxhw::PciName({0, 0, 0x300, 0}), "0000:00:300.0");
}

TEST(SysfsScan, DomainZeroFunctionsOfTheIdsInBusSlotFunctionOrder) {
    FakeRoot root;
    // The names are deliberately out of order, and the one in domain 0001 has to be left out,
    // which leaves four.
    for (const char* name : {"0000:03:00.0", "0000:01:05.1", "0000:01:05.0", "0001:00:01.0", "0000:00:1f.0"}) {
        root.AddPciFunction(name, 0x10B5, 0x9050, 0x5A17, 321, {{0xD000, 32}});
    }
    // Each of these two differs from the wanted ids in one half only, first the vendor and then
    // the device, so a match on either half alone would be caught.
    root.AddPciFunction("0000:00:02.0", 0x8086, 0x9050, 0x5A17, 321, {{0xD000, 32}});
    root.AddPciFunction("0000:00:03.0", 0x10B5, 0x9054, 0x5A17, 321, {{0xD000, 32}});
    SimPortSpace ports;
    platform::linuxhw::LinuxDriverDevice device(root.Path(), ports);
    platform::DriverDevice::Handle h = 0;
    ASSERT_TRUE(device.Open(h));
    // The block carries the wanted ids in and the found cards out, so the checks below read the
    // same object.
    bus::ScanBlock scan(0x10B5, 0x9050);
    ASSERT_TRUE(device.Control(h, bus::ScanPciCardsRequest, scan.Bytes()));
    ASSERT_EQ(scan.CardCount(), 4u);
    const uint32_t expected[4][3] = {{0x00, 0x1F, 0}, {0x01, 5, 0}, {0x01, 5, 1}, {0x03, 0, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(scan.Card(i).bus, expected[i][0]) << i;
        EXPECT_EQ(scan.Card(i).slot, expected[i][1]) << i;
        EXPECT_EQ(scan.Card(i).function, expected[i][2]) << i;
    }
    device.Close(h);
}

TEST(SysfsScan, AtMostThirtyCards) {
    FakeRoot root;
    // All 32 slots of one bus are filled. With room for 30 cards in slot order, slots 30 and 31
    // are dropped and the last card is slot 29.
    for (int slot = 0; slot < 32; ++slot) {
        char name[16];
        std::snprintf(name, sizeof name, "0000:02:%02x.0", slot);
        root.AddPciFunction(name, 0x10B5, 0x9050, 0x5A17, 321, {{0xD000, 32}});
    }
    SimPortSpace ports;
    platform::linuxhw::LinuxDriverDevice device(root.Path(), ports);
    platform::DriverDevice::Handle h = 0;
    ASSERT_TRUE(device.Open(h));
    bus::ScanBlock scan(0x10B5, 0x9050);
    ASSERT_TRUE(device.Control(h, bus::ScanPciCardsRequest, scan.Bytes()));
    EXPECT_EQ(scan.CardCount(), 30u);
    EXPECT_EQ(scan.Card(29).slot, 29u);
    device.Close(h);
}

TEST(SysfsCardInfo, OneItemPerBarAndNothingForAMissingFunction) {
    FakeRoot root;
    // The middle BAR is memory, to show how a mixed card is described.
    root.AddPciFunction("0000:02:07.0", 0x10B5, 0x9050, 0x5A17, 321,
                        {{0xD000, 32}, {0xFE000000, 0x1000, false}, {0xD100, 128}});
    SimPortSpace ports;
    platform::linuxhw::LinuxDriverDevice device(root.Path(), ports);
    platform::DriverDevice::Handle h = 0;
    ASSERT_TRUE(device.Open(h));
    bus::CardInfoBlock info(bus::PciPlace{2, 7, 0});
    ASSERT_TRUE(device.Control(h, bus::PciCardInfoRequest, info.Bytes()));
    bus::CardBlock card;
    card.SetDescription(info.Description());
    ASSERT_EQ(card.ItemCount(), 3u);
    EXPECT_EQ(card.Item(0).type, 3u);
    EXPECT_EQ(card.Item(0).base, 0xD000u);
    EXPECT_EQ(card.Item(0).length, 32u);
    // The memory BAR still takes an item, so the I/O BAR behind it is item 2, not 1.
    EXPECT_NE(card.Item(1).type, 3u) << "a memory BAR is no I/O range";
    EXPECT_EQ(card.Item(2).type, 3u);
    EXPECT_EQ(card.Item(2).base, 0xD100u);
    EXPECT_EQ(card.Item(2).length, 128u);

    // Slot 8 is empty, yet the request succeeds. A caller learns that the card is missing from the
    // item count, not from the return value.
    bus::CardInfoBlock none(bus::PciPlace{2, 8, 0});
    ASSERT_TRUE(device.Control(h, bus::PciCardInfoRequest, none.Bytes()));
    bus::CardBlock empty;
    empty.SetDescription(none.Description());
    EXPECT_EQ(empty.ItemCount(), 0u);
    device.Close(h);
}

}  // namespace
}  // namespace pelmora::test
