// SetBoardAttr across every kind on one bench: local-bus boards and PCI
// cards on the simulated driver, network units on loopback, all attached at
// once; the slot transitions of every result; and the unload that releases
// them all.
#include <dirent.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/board/BoardTypes.h"
#include "tests/bus/BusBench.h"
#include "sim/ionet/SimulatedIoNetUnit.h"
#include "pelmora.h"

namespace pelmora::test {
namespace {

// Places simulated boards, cards and network units on the bench, attaches them by slot through the
// library's public calls, and checks what each attach, replacement or unload leaves behind. The
// evidence comes from the slot's fault word and address, the simulated driver's open handles and
// registrations, and the number of descriptors the process holds. Hardware is added before the
// attach that should find it. Tests that unload the library load it again, because the fixture
// unloads once more at the end.
int OpenDescriptors() {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) ++n;
        closedir(dir);
    }
    return n;
}

class Factory : public BusBench {
protected:
    // The vector owns units through pointers, so a returned reference stays valid as more are
    // added, until units is cleared.
    sim::SimulatedIoNetUnit& AddUnit(int16_t type) {
        auto& unit = *units.emplace_back(std::make_unique<sim::SimulatedIoNetUnit>(type));
        EXPECT_TRUE(unit.Running());
        return unit;
    }
    std::vector<std::unique_ptr<sim::SimulatedIoNetUnit>> units;
};

TEST_F(Factory, EveryTypeAttachesAtOnceAndUnloadReleasesEverything) {
    const int descriptorsBefore = OpenDescriptors();
    struct Placed { int16_t type; uint32_t address; };
    std::vector<Placed> boards;
    uint32_t port = 0x200;
    uint32_t slot = 4;
    for (const BoardTypeInfo& info : AllBoardTypes()) {
        switch (info.kind) {
            case BoardKind::Port:
            case BoardKind::Alt:
                AddPortBoard(info.typeCode, port).Update([&](sim::BoardSettings& s) { s.productId = info.typeCode; });
                boards.push_back({info.typeCode, port});
                port += 0x10;
                break;
            case BoardKind::Pci:
                AddPciCard(info.typeCode, bus::PciPlace{2, slot, 0}, 0xC000 + slot * 0x400)
                    .firmware.Update([&](sim::BoardSettings& s) { s.productId = info.typeCode; });
                boards.push_back({info.typeCode, 2u << 16 | slot});
                ++slot;
                break;
            case BoardKind::IoNet:
                boards.push_back({info.typeCode, AddUnit(info.typeCode).Address()});
                break;
        }
    }
    ASSERT_EQ(boards.size(), 15u);
    for (std::size_t i = 0; i < boards.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        ASSERT_EQ(SetBoardAttr(static_cast<uint32_t>(index), boards[i].type, boards[i].address), 1) << boards[i].type;
        ResetBoard(index);
        EXPECT_EQ(GetFaultFlags(index), 0u) << boards[i].type;
        EXPECT_EQ(GetBoardAdrs(index), boards[i].address);
        EXPECT_EQ(GetProductID(index), boards[i].type);
    }
    // Slot 15 was never attached.
    EXPECT_EQ(GetFaultFlags(15), 0x58u);
    EXPECT_GT(driver.OpenHandles(), 0);

    LibraryUnload();
    EXPECT_EQ(driver.OpenHandles(), 0);
    EXPECT_EQ(driver.Registrations(), 0u);
    units.clear();
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore) << "every socket is closed";
    LibraryLoad(platform);  // for the fixture's own unload
}

TEST_F(Factory, UnloadAfterBoardsInSlotsThreeAndSevenReleasesBoth) {
    AddPortBoard(213, 0x300);
    sim::SimulatedIoNetUnit& unit = AddUnit(430);
    // Counted after the unit is running, so its sockets are in every count here and any difference
    // comes from the library.
    const int descriptors = OpenDescriptors();
    ASSERT_EQ(SetBoardAttr(3, 213, 0x300), 1);
    ASSERT_EQ(SetBoardAttr(7, 430, unit.Address()), 1);
    EXPECT_EQ(driver.OpenHandles(), 1);
    EXPECT_EQ(driver.Registrations(), 1u);
    EXPECT_GT(OpenDescriptors(), descriptors);
    LibraryUnload();
    EXPECT_EQ(driver.OpenHandles(), 0);
    EXPECT_EQ(driver.Registrations(), 0u);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    LibraryLoad(platform);
    for (int32_t index = 0; index < 16; ++index) EXPECT_EQ(GetFaultFlags(index), 0x58u);
}

TEST_F(Factory, FailedAttachLeavesAPlaceholderWithTheFailedBoardsWord) {
    AddPortBoard(213, 0x300);
    // Slot 2 starts occupied, so the failure below also shows that the old board is released even
    // when its replacement cannot attach.
    ASSERT_EQ(SetBoardAttr(2, 213, 0x300), 1);

    // No card of that type at that place: AttachFault only, NoBoard not set.
    EXPECT_EQ(SetBoardAttr(2, 321, 1u << 16 | 9), 0);
    EXPECT_EQ(GetFaultFlags(2), 0x10u);
    EXPECT_EQ(GetBoardAdrs(2), 0u);
    EXPECT_EQ(GetSensorData(2, 0), 0.0);
    // The 213 it replaced was released first.
    EXPECT_EQ(driver.Registrations(), 0u);

    // The 213 is still on the bench at 0x300, so the refused registration alone makes this attach
    // fail.
    driver.RefuseRegistrations(true);
    EXPECT_EQ(SetBoardAttr(2, 213, 0x300), 0);
    EXPECT_EQ(GetFaultFlags(2), 0x10u);
    driver.RefuseRegistrations(false);

    // A driver that cannot be opened gives 0x08, unlike the 0x10 of the two failures above.
    driver.SetInstalled(false);
    EXPECT_EQ(SetBoardAttr(2, 541, 0x300), 0);
    EXPECT_EQ(GetFaultFlags(2), 0x08u);
    driver.SetInstalled(true);

    // An unlisted type: 0x58.
    EXPECT_EQ(SetBoardAttr(2, 5, 0), 0);
    EXPECT_EQ(GetFaultFlags(2), 0x58u);
    EXPECT_EQ(driver.OpenHandles(), 0);
}

TEST_F(Factory, IndexesOutsideTheTableAndTheProbeIndexTouchNoSlot) {
    AddPortBoard(210, 0x300);
    ASSERT_EQ(SetBoardAttr(0, 210, 0x300), 1);
    const auto counts = driver.Counts().Requests();
    EXPECT_EQ(SetBoardAttr(16, 210, 0x300), 0);
    // As signed numbers these two indexes are -2 and -1, which a check only for values below 16
    // would let through.
    EXPECT_EQ(SetBoardAttr(0xFFFFFFFEu, 210, 0x300), 0);
    EXPECT_EQ(SetBoardAttr(0xFFFFFFFFu, 210, 0x300), 0);
    EXPECT_EQ(driver.Counts().Requests(), counts) << "nothing reached the driver";
    EXPECT_EQ(GetBoardAdrs(0), 0x300u);
    EXPECT_EQ(driver.Registrations(), 1u);

    const int32_t probe = SetBoardAttr(0xFFFFFFFFu, 4, 0x7F000001u);
    if (probe == 3) GTEST_SKIP() << "raw ICMP sockets need root or CAP_NET_RAW; the probe answered 3";
    EXPECT_EQ(probe, 0) << "127.0.0.1 answers an echo request";
    EXPECT_EQ(GetBoardAdrs(0), 0x300u);
}

TEST_F(Factory, TheSameBoardAttachedTwiceToOneSlot) {
    AddPortBoard(212, 0x300);
    auto rig = AddPciCard(323, bus::PciPlace{0, 6, 0}, 0xD000);
    sim::SimulatedIoNetUnit& unit = AddUnit(431);
    struct Case { int16_t type; uint32_t address; };
    // The second attempt replaces a live board with the same one at the same address. The 323 is
    // attached with address 0, not its packed place 6, and is still expected to be found.
    for (const Case& c : {Case{212, 0x300}, Case{323, 0}, Case{431, unit.Address()}}) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            ASSERT_EQ(SetBoardAttr(5, c.type, c.address), 1) << c.type << " attempt " << attempt;
            ResetBoard(5);
            EXPECT_EQ(GetFaultFlags(5), 0u) << c.type;
        }
    }
    EXPECT_EQ(rig.card.Place().slot, 6u);
    EXPECT_EQ(driver.OpenHandles(), 0) << "the network board in slot 5 holds no driver handle";
}

}  // namespace
}  // namespace pelmora::test
