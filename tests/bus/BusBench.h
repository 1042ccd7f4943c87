// The simulated local-bus bench for a test: a stepping clock, the simulated
// driver as the platform's driver device, the library loaded, and boards and
// PCI cards placed on demand.  At the end the library is unloaded and the
// driver must hold no handle, no registration, and have seen no malformed
// request.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "src/api/BoardTable.h"
#include "src/api/Library.h"
#include "src/bus/DriverBlocks.h"
#include "sim/driver/SimDriver.h"
#include "sim/firmware/BoardFirmware.h"
#include "sim/pci/SimPciCard.h"
#include "pelmora.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/TestPlatform.h"

namespace pelmora::test {

// A fault injected into a board's firmware and what the reset makes of it.
struct ResetCase {
    const char* name;
    sim::FirmwareFault fault;
    uint32_t faults;         // the fault flags after ResetBoard
    bool waitsOneSecond;     // whether the reset sits out a full wait
};

class BusBench : public ::testing::Test {
protected:
    void SetUp() override {
        platform.UseDriver(&driver);
        LibraryLoad(platform);
    }
    void TearDown() override {
        LibraryUnload();
        EXPECT_EQ(driver.OpenHandles(), 0) << "every driver handle is closed at unload";
        EXPECT_EQ(driver.Registrations(), 0u) << "every card registration is released at unload";
        EXPECT_THAT(driver.Errors(), ::testing::IsEmpty());
    }

    sim::BoardFirmware& AddPortBoard(int16_t type, uint32_t base) {
        sim::BoardFirmware& fw = *firmware.emplace_back(std::make_unique<sim::BoardFirmware>(type));
        driver.PlacePortBoard(base, fw);
        return fw;
    }

    struct PciRig {
        sim::BoardFirmware& firmware;
        sim::SimPciCard& card;
    };
    // A card whose status, bridge and mailbox ranges lie at base,
    // base + 0x100 and base + 0x200.
    PciRig AddPciCard(int16_t type, bus::PciPlace place, uint32_t base) {
        sim::BoardFirmware& fw = *firmware.emplace_back(std::make_unique<sim::BoardFirmware>(type));
        sim::SimPciCard& card = *cards.emplace_back(std::make_unique<sim::SimPciCard>(
            sim::PciLocation{place.bus, place.slot, place.function}, fw,
            sim::PciCardLayout{base, base + 0x100, base + 0x200}));
        driver.PlaceCard(card);
        return PciRig{fw, card};
    }

    // ResetBoard on slot 0: the fault flags it leaves and how long it
    // waited on the stepping clock (a full wait is 1 s, give or take a poll).
    void ExpectResetOutcome(const ResetCase& c) {
        const int64_t before = clock.Peek();
        ResetBoard(0);
        EXPECT_EQ(GetFaultFlags(0), c.faults);
        const int64_t waited = clock.Peek() - before;
        if (c.waitsOneSecond) {
            EXPECT_GE(waited, 1000);
            EXPECT_LE(waited, 1010);
        } else {
            EXPECT_LE(waited, 10);
        }
    }

    // A port or alternate-set board of `type` at `base`, attached to slot 0
    // and reset, with its command log and the driver's counts cleared.
    sim::BoardFirmware& AttachedPortBoard(int16_t type, uint32_t base) {
        sim::BoardFirmware& fw = AddPortBoard(type, base);
        EXPECT_EQ(SetBoardAttr(0, type, base), 1);
        ResetBoard(0);
        EXPECT_EQ(GetFaultFlags(0), 0u);
        fw.ClearLog();
        driver.ResetCounts();
        return fw;
    }
    // The channel record of slot 0's board.
    static const ChannelRecord& Record(int16_t channel) { return SlotBoard(0).Channel(channel); }

    // The board object in a slot, for the transport steps no export reaches.
    static Board& SlotBoard(int index) { return *TheBoardTable().At(index); }

    // Time goes on with the real clock from now on.
    void UseRealClock() { platform.UseClock(nullptr); }

    sim::SimDriver driver;
    TestPlatform platform;
    SteppingClock clock;
    ScopedClock useClock{platform, clock};

private:
    std::deque<std::unique_ptr<sim::BoardFirmware>> firmware;
    std::deque<std::unique_ptr<sim::SimPciCard>> cards;
};

}  // namespace pelmora::test
