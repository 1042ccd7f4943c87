// SetBoardAttr on Windows without hardware: Wine has no kernel driver, so a
// local-bus board cannot open it and the slot keeps a placeholder carrying
// OpenFault alone; other codes and indexes behave as on every system.
#include <gtest/gtest.h>

#include <array>

#include "tests/windows/LoadedModule.h"
#include "tests/windows/SlotSnapshot.h"

namespace pelmora::wintest {
namespace {

constexpr uint32_t OpenFault = 0x08;

using Attach = LoadedModule;

TEST_F(Attach, PortBoardWithoutKernelDriverFailsWithOpenFault) {
    const Exports& f = Fn();
    f.SetHiSpeedMode(3);  // the old placeholder goes, and its mode bits with it
    EXPECT_EQ(f.SetBoardAttr(3, 212, 0x300), 0);
    EXPECT_EQ(f.GetFaultFlags(3), OpenFault);
    EXPECT_EQ(f.GetBoardAdrs(3), 0u);
    EXPECT_EQ(f.GetStatusFlags(3), 0);
    EXPECT_EQ(f.GetProductID(3), 0);
    EXPECT_DOUBLE_EQ(f.GetSensorData(3, 0), 0.0);
    // ResetBoard clears only the transfer bits 0x07.
    f.ResetBoard(3);
    EXPECT_EQ(f.GetFaultFlags(3), OpenFault);
    // Attaching again to the same slot gives the same answer.
    EXPECT_EQ(f.SetBoardAttr(3, 212, 0x300), 0);
    EXPECT_EQ(f.GetFaultFlags(3), OpenFault);
}

// Every local-bus kind opens the driver first: port boards at an I/O base,
// PCI cards by bus and slot or by scanning (address 0), boards of the
// alternate command set.
TEST_F(Attach, EveryLocalBusKindNeedsTheKernelDriver) {
    const Exports& f = Fn();
    struct Case {
        int32_t type;
        uint32_t address;
    };
    constexpr std::array<Case, 15> cases = {{
        {210, 0x300}, {211, 0x310}, {212, 0x320}, {213, 0x330}, {214, 0x340},
        {320, 0}, {321, 0x00010004}, {322, 0}, {323, 0x00020001},
        {540, 0x300}, {541, 0x350}, {542, 0x360}, {543, 0x370},
        {212, 0}, {540, 0xFFFF},
    }};
    for (int32_t slot = 0; slot < SlotCount; ++slot) {
        const Case& c = cases[static_cast<std::size_t>(slot) % cases.size()];
        EXPECT_EQ(f.SetBoardAttr(static_cast<uint32_t>(slot), c.type, c.address), 0) << "type " << c.type;
        EXPECT_EQ(f.GetFaultFlags(slot), OpenFault) << "type " << c.type << " at slot " << slot;
        EXPECT_EQ(f.GetBoardAdrs(slot), 0u) << "type " << c.type;
    }
}

TEST_F(Attach, UnlistedTypeLeavesAFreshPlaceholder) {
    const Exports& f = Fn();
    f.SetReject50Hz(3);
    for (int32_t type : {5, 0, 209, 215, 999, -1}) {
        EXPECT_EQ(f.SetBoardAttr(3, type, 0), 0) << "type " << type;
        EXPECT_EQ(f.GetFaultFlags(3), PlaceholderFaults) << "type " << type;
        EXPECT_EQ(f.GetStatusFlags(3), 0) << "type " << type;
    }
}

TEST_F(Attach, IndexesOutsideTheTableChangeNothing) {
    const Exports& f = Fn();
    f.SetHiSpeedMode(0);
    f.SetHiSpeedMode(15);
    const SlotSnapshot before = TakeSnapshot(f);
    for (uint32_t index : {16u, 17u, 0x7FFFFFFFu, 0xFFFFFFFEu}) {
        EXPECT_EQ(f.SetBoardAttr(index, 210, 0x300), 0) << "index " << index;
    }
    // The probe index with any type but 4 returns 0 without probing.
    for (int32_t type : {210, 3, 0, 5}) {
        EXPECT_EQ(f.SetBoardAttr(0xFFFFFFFFu, type, 0x7F000001u), 0) << "probe index, type " << type;
    }
    EXPECT_EQ(TakeSnapshot(f), before);
}

}  // namespace
}  // namespace pelmora::wintest
