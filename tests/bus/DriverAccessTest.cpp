// The kernel driver seam: what the library builds for each request, and how
// attaching fails without the driver or without a registration.
#include <gtest/gtest.h>

#include <vector>

#include "tests/bus/BusBench.h"
#include "src/bus/DriverBlocks.h"
#include "tests/support/LoadedLibrary.h"

namespace pelmora::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Spells a value out in little-endian order byte by byte, so the expectations do not depend on the
// host: 0x300 gives 00 03 00 00.
Bytes Le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// Copies the part out, so it can be compared with a vector by ==. The range at to at + n must lie
// inside the span, because subspan does not check it.
Bytes Slice(std::span<const uint8_t> b, std::size_t at, std::size_t n) {
    const std::span<const uint8_t> part = b.subspan(at, n);
    return Bytes(part.begin(), part.end());
}

TEST(DriverBlocks, TransferBlockHoldsCommandPortAndData) {
    bus::TransferBlock byteWrite(bus::WriteByteCommand, 0x301);
    byteWrite.SetDataByte(0x5A);
    // The whole 24-byte block is compared, so the bytes that carry nothing must be zero too. The
    // command sits at 0, the port at 4 (0x301 as 01 03) and the data at 20, where a byte write
    // fills just the first of four bytes.
    Bytes expected(24, 0);
    expected[0] = 13;
    expected[4] = 0x01;
    expected[5] = 0x03;
    expected[20] = 0x5A;
    EXPECT_EQ(Bytes(byteWrite.Bytes().begin(), byteWrite.Bytes().end()), expected);

    bus::TransferBlock dwordWrite(bus::WriteDwordCommand, 0xD150);
    dwordWrite.SetDataDword(0x40684042);
    EXPECT_EQ(Slice(dwordWrite.Bytes(), 0, 4), Le32(15));
    EXPECT_EQ(Slice(dwordWrite.Bytes(), 20, 4), Le32(0x40684042));
}

// The offsets follow from the block's shape: a count, then 20 items of 28 bytes from offset 4,
// which end at 4 + 20 * 28 = 564. The check-only flag is there, the handle at 568, and the total
// is 572.
TEST(DriverBlocks, CardBlockItemsCheckOnlyAndHandle) {
    bus::CardBlock card;
    card.SetItemCount(1);
    card.SetItem(0, bus::CardItem{bus::IoRangeItem, 1, 0x300, 2});
    card.SetCheckOnly(true);
    card.SetCardHandle(0x1234);
    // This is a view of the block and not a copy, so the item set further down is visible through
    // it.
    const auto b = card.Bytes();
    ASSERT_EQ(b.size(), 572u);
    EXPECT_EQ(Slice(b, 0, 4), Le32(1));
    EXPECT_EQ(Slice(b, 4, 4), Le32(3));
    EXPECT_EQ(Slice(b, 8, 4), Le32(1));
    EXPECT_EQ(Slice(b, 12, 4), Le32(0x300));
    EXPECT_EQ(Slice(b, 16, 4), Le32(2));
    EXPECT_EQ(Slice(b, 564, 4), Le32(1));
    EXPECT_EQ(Slice(b, 568, 4), Le32(0x1234));
    card.SetItem(19, bus::CardItem{bus::IoRangeItem, 0, 0xAB, 0});
    // Item 19 starts at 4 + 19 * 28 = 536 and its port value lies 8 bytes in, at 544.
    EXPECT_EQ(Slice(b, 4 + 19 * 28 + 8, 4), Le32(0xAB)) << "the last of 20 items ends where the check-only flag starts";
}

// The blocks are shared with the driver, which can write any count into them. The getters cap it
// at the array size, 20 items or 30 cards, so a loop over the count stays inside the block.
TEST(DriverBlocks, CountsFromTheDriverNeverExceedTheBlocks) {
    bus::CardBlock card;
    card.SetItemCount(1000);
    EXPECT_EQ(card.ItemCount(), 20u);
    bus::ScanBlock scan(0x10B5, 0x9050);
    EXPECT_EQ(Slice(scan.Bytes(), 0, 8), (Bytes{0xB5, 0x10, 0, 0, 0x50, 0x90, 0, 0}));
    // Writes the count behind the block's back, as a driver filling in the scan result would.
    scan.Bytes()[8] = 200;
    EXPECT_EQ(scan.CardCount(), 30u);
}

TEST(DriverBlocks, ConfigBlockAsksForAFourByteRead) {
    bus::ConfigBlock block(bus::PciPlace{2, 7, 0}, 0xCAFE0000, 44, 4);
    const auto b = block.Bytes();
    ASSERT_EQ(b.size(), 32u);
    EXPECT_EQ(Slice(b, 0, 12), (Bytes{2, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Slice(b, 12, 4), Le32(0xCAFE0000));
    EXPECT_EQ(Slice(b, 16, 4), Le32(44));
    EXPECT_EQ(Slice(b, 20, 4), Le32(4));
    EXPECT_EQ(Slice(b, 24, 4), Le32(1));
    EXPECT_EQ(block.Result(), 0u);
}

// On the operating system's own device, on a machine without the boards:
// elsewhere opening fails as it does when the kernel driver is not
// installed (OpenFault); on Linux the device opens, and with no declared
// port range and no card of the family the registration is refused
// (AttachFault).
#if defined(__linux__)
constexpr uint32_t NoLocalBusFault = 0x10;
#else
constexpr uint32_t NoLocalBusFault = 0x08;
#endif

// Without any driver: opening fails as it does when the kernel driver is
// not installed.
class NoDriver : public LoadedLibrary {};

TEST_F(NoDriver, EveryLocalBusKindFailsWithoutBoards) {
    for (int32_t type : {210, 211, 212, 213, 214, 320, 321, 322, 323, 540, 541, 542, 543}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(SetBoardAttr(3, type, 0x300), 0);
        EXPECT_EQ(GetFaultFlags(3), NoLocalBusFault);
        EXPECT_EQ(GetBoardAdrs(3), 0u);
        EXPECT_EQ(GetSensorData(3, 0), 0.0);
        EXPECT_EQ(GetStatusFlags(3), 0);
    }
}

TEST_F(NoDriver, PciScanWithoutCardsFails) {
    EXPECT_EQ(SetBoardAttr(0, 321, 0), 0);
    EXPECT_EQ(GetFaultFlags(0), NoLocalBusFault);
}

class DriverAccess : public BusBench {};

TEST_F(DriverAccess, UninstalledDriverTriesNoRegistrationAndClosesNothing) {
    // The board is in place, so the missing driver is the one thing that can make the attach fail.
    AddPortBoard(212, 0x300);
    driver.SetInstalled(false);
    EXPECT_EQ(SetBoardAttr(3, 212, 0x300), 0);
    EXPECT_EQ(GetFaultFlags(3), 0x08u);
    const sim::DriverCounts counts = driver.Counts();
    EXPECT_EQ(counts.opens, 0);
    EXPECT_EQ(counts.closes, 0);
    EXPECT_EQ(counts.Requests(), 0);
}

TEST_F(DriverAccess, RefusedRegistrationGivesAttachFaultAndClosesTheHandle) {
    AddPortBoard(212, 0x300);
    driver.RefuseRegistrations(true);
    for (int32_t type : {212, 540}) {
        SCOPED_TRACE(type);
        // Counts are cleared per type so that they describe a single attempt. The second type uses
        // the same base, which also shows that the first attempt left nothing held.
        driver.ResetCounts();
        EXPECT_EQ(SetBoardAttr(3, type, 0x300), 0);
        EXPECT_EQ(GetFaultFlags(3), 0x10u);
        const sim::DriverCounts counts = driver.Counts();
        EXPECT_EQ(counts.registerCard, 1);
        EXPECT_EQ(counts.unregisterCard, 0) << "nothing was registered, so nothing is released";
        EXPECT_EQ(counts.closes, 1);
        EXPECT_EQ(driver.OpenHandles(), 0);
    }
}

TEST_F(DriverAccess, RangeHeldByAnotherBoardIsRefused) {
    AddPortBoard(213, 0x300);
    ASSERT_EQ(SetBoardAttr(0, 213, 0x300), 1);
    EXPECT_EQ(SetBoardAttr(1, 213, 0x301), 0) << "the ranges overlap";
    EXPECT_EQ(GetFaultFlags(1), 0x10u);
    EXPECT_EQ(driver.Registrations(), 1u);
}

// A read the driver refuses yields 0x00, never what the driver left in
// the block (this driver scribbles 0xA5 over it).
TEST_F(DriverAccess, RefusedReadYieldsZero) {
    sim::BoardFirmware& fw = AddPortBoard(213, 0x300);
    fw.Update([&](sim::BoardSettings& s) { s.statusBit5 = true; });
    ASSERT_EQ(SetBoardAttr(0, 213, 0x300), 1);
    ASSERT_EQ(DiagFunc3(0, 0x301), 0xA0);
    driver.RefuseTransfers(true);
    EXPECT_EQ(DiagFunc3(0, 0x301), 0x00);
    EXPECT_EQ(GetStatusFlags(0), 0);
}

// So a dead driver reads as a board that is neither ready nor resetting:
// the reset fails at once, and commands give up after their wait.
TEST_F(DriverAccess, DeadDriverShowsAsFaultsNotAsData) {
    sim::BoardFirmware& fw = AddPortBoard(213, 0x300);
    fw.Update([&](sim::BoardSettings& s) { s.RawCount(0) = 1234; });
    ASSERT_EQ(SetBoardAttr(0, 213, 0x300), 1);
    ResetBoard(0);
    ASSERT_EQ(GetFaultFlags(0), 0u);
    driver.RefuseTransfers(true);
    ResetBoard(0);
    EXPECT_EQ(GetFaultFlags(0), 0x06u);
    driver.RefuseTransfers(false);
    ResetBoard(0);
    ASSERT_EQ(GetFaultFlags(0), 0u);
    driver.RefuseTransfers(true);
    EXPECT_EQ(DiagFunc2(0, 0), 0);
    // The command byte was never taken, and no reply came for it.
    EXPECT_EQ(GetFaultFlags(0), 0x03u);
}

TEST_F(DriverAccess, UnplugWithoutBoardsLeavesNothingBehind) {
    AddPortBoard(210, 0x300);
    ASSERT_EQ(SetBoardAttr(0, 210, 0x300), 1);
    EXPECT_EQ(driver.OpenHandles(), 1);
    EXPECT_EQ(SetBoardAttr(0, 5, 0), 0) << "an unlisted type detaches the slot's board";
    EXPECT_EQ(GetFaultFlags(0), 0x58u);
    EXPECT_EQ(driver.OpenHandles(), 0);
    EXPECT_EQ(driver.Registrations(), 0u);
}

}  // namespace
}  // namespace pelmora::test
