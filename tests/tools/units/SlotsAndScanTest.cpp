// What the tool finds out through the library's slots on a simulated
// bench: the PCI cards of every type by repeated scans (and the slots
// given back), and an attach refused because another slot of this same
// process holds the range.
#include <gtest/gtest.h>

#include <string>

#include "tools/pelmora/BoardOptions.h"
#include "tools/pelmora/LoaderSearch.h"
#include "tools/pelmora/PciScan.h"
#include "tools/pelmora/SimulatedBench.h"
#include "tools/pelmora/ToolPlatform.h"
#include "src/api/Library.h"
#include "pelmora.h"

namespace pelmora::tool {
namespace {

// The library is loaded before any bench exists, and the destructor resets the bench by hand
// because a member is destroyed only after the destructor body: left to that, the simulated
// hardware would outlive LibraryUnload. Library state is shared by the whole process, so this
// pairing keeps one test's slots out of the next.
struct OnABench : ::testing::Test {
    OnABench() { LibraryLoad(ToolPlatform()); }
    ~OnABench() override {
        bench.reset();
        LibraryUnload();
    }
    OnABench(const OnABench&) = delete;
    OnABench& operator=(const OnABench&) = delete;

    void Start(const sim::BenchConfig& config) { bench = std::make_unique<SimulatedBench>(config); }

    static sim::BoardConfig Card(int16_t type, uint32_t bus, uint32_t slot) {
        sim::BoardConfig card;
        card.type = type;
        card.bus = bus;
        card.slot = slot;
        // Gives each card its own I/O window, 0x400 apart, as long as slot stays below 32. Bus 1,
        // slot 4 is number 36, so 0x1000 + 0x9000 = 0xA000.
        card.ioBase = 0x1000 + 0x400 * (bus * 32 + slot);
        return card;
    }
    static sim::BoardConfig PortBoard(int16_t type, uint32_t address) {
        sim::BoardConfig board;
        board.type = type;
        board.address = address;
        return board;
    }

    // Null until Start, which takes a finished config: set the boards and the driver first.
    std::unique_ptr<SimulatedBench> bench;
};

TEST_F(OnABench, RepeatedScansFindEveryCardOfEveryTypeAndGiveTheSlotsBack) {
    sim::BenchConfig config;
    // The 323 stands between the two 321s, so a result in bench order would not pass for one
    // sorted by type.
    config.boards = {Card(321, 1, 4), Card(323, 3, 0), Card(321, 2, 1)};
    Start(config);
    const PciScanResult scan = ScanPciCards();
    ASSERT_TRUE(scan.scanned);
    ASSERT_EQ(scan.cards.size(), 3u);
    // Per type in ascending code; the type's cards in the order the bus scan meets them.
    std::vector<std::tuple<int16_t, uint32_t, uint32_t>> found;
    for (const FoundCard& card : scan.cards) found.emplace_back(card.type, card.bus, card.slot);
    const std::vector<std::tuple<int16_t, uint32_t, uint32_t>> expected{{321, 1, 4}, {321, 2, 1}, {323, 3, 0}};
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(scan.full.empty());
    // A slot the scan kept would stand out here; the scan without a driver leaves the same 0x58 in
    // slot 0.
    for (int32_t slot = 0; slot < PELMORA_SLOT_COUNT; ++slot) EXPECT_EQ(GetFaultFlags(slot), 0x58u) << slot;
}

TEST_F(OnABench, WithoutAKernelDriverNothingIsScanned) {
    sim::BenchConfig config;
    config.driver.installed = false;
    // The card is present, so the empty result comes from the missing driver and not from an empty
    // bus.
    config.boards = {Card(321, 1, 4)};
    Start(config);
    const PciScanResult scan = ScanPciCards();
    EXPECT_FALSE(scan.scanned);
    // The reason is in the result's own fault word; slot 0 reads 0x58 afterwards and no longer
    // tells it.
    EXPECT_EQ(scan.faults, 0x08u);
    EXPECT_TRUE(scan.cards.empty());
    EXPECT_EQ(GetFaultFlags(0), 0x58u);
}

TEST_F(OnABench, ARangeHeldByAnotherSlotOfThisProcessIsNamed) {
    sim::BenchConfig config;
    config.boards = {PortBoard(213, 0x300), Card(321, 1, 4)};
    Start(config);
    const BoardTypeInfo* port = FindBoardType(213);
    const BoardTypeInfo* pci = FindBoardType(321);
    // Slots 2 and 5 become the holders that the refusals below must name.
    ASSERT_EQ(Attach(BoardChoice{port, 0x300, 2}), 1);
    ASSERT_EQ(Attach(BoardChoice{pci, 0, 5}), 1);
    struct Case {
        BoardChoice choice;
        const char* says;
    };
    // 0x301 is refused although slot 2 was attached at 0x300, so the check is on the range, not on
    // equal bases. For a PCI card, address 0 takes the one the scan finds, while bus << 16 | slot
    // picks one: 1 << 16 | 4 is bus 1, slot 4.
    const Case cases[] = {
        {{port, 0x300, 0}, "type 213 at 0x300 did not attach (SetBoardAttr gave 0); fault flags 0x10: AttachFault\n"},
        {{port, 0x301, 0}, "(not another program: slot 2 of this one holds that I/O range)\n"},
        {{pci, 0, 1}, "no PCI card of type 321 was found by scanning the bus (SetBoardAttr gave 0)"},
        {{pci, 0, 1}, "(not another program: slot 5 of this one holds the card of type 321 the scan finds)\n"},
        {{pci, 1 << 16 | 4, 1}, "(not another program: slot 5 of this one holds that card)\n"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(Attach(c.choice), 1);
        const std::string text = AttachFailureText(c.choice, 0);
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
    // Once the slot lets go, the range is nobody's.
    Detach(2);
    // 0x302 is no board's base on this bench and still attaches, so only a holder stands in the
    // way.
    const BoardChoice free{port, 0x302, 0};
    EXPECT_EQ(Attach(free), 1);
    Detach(5);
    // The bench has no card at bus 2, slot 9, and slot 5 is free again, so this refusal must not
    // be blamed on a slot.
    const BoardChoice refused{pci, 2 << 16 | 9, 1};
    ASSERT_NE(Attach(refused), 1);
    EXPECT_EQ(AttachFailureText(refused, 0).find("not another program"), std::string::npos);
}

TEST(VersionOfFileName, TheDigitsAfterSo) {
    // Only the file name counts, not a directory such as p.so.9, and a suffix with anything but
    // digits and dots gives no version at all instead of a shortened one.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/lib/x86_64-linux-gnu/libpelmora.so.1.0.0", "1.0.0"},
        {"libpelmora.so.1.2.3", "1.2.3"},
        {"/opt/p/libpelmora.so.1", "1"},
        {"/opt/p/libpelmora.so", ""},
        {"/opt/p.so.9/libpelmora-custom.dll", ""},
        {"libpelmora.so.1.0.0~rc1", ""},
    };
    for (const auto& [file, version] : cases) EXPECT_EQ(VersionOfFileName(file), version) << file;
}

}  // namespace
}  // namespace pelmora::tool
