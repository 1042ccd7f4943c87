// The simulated local-bus bench for a test: a stepping clock, the simulated
// driver plugged into the driver device, the library loaded, and boards and
// PCI cards placed on demand.  At the end the library is unloaded and the
// driver must hold no handle, no registration, and have seen no malformed
// request.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "api/BoardTable.h"
#include "api/Library.h"
#include "driver/SimDriver.h"
#include "firmware/BoardFirmware.h"
#include "pci/SimPciCard.h"
#include "pelmora.h"
#include "support/SteppingClock.h"

namespace pelmora::test {

class BusBench : public ::testing::Test {
protected:
    void SetUp() override { LibraryLoad(); }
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
        sim::SimPciCard& card = *cards.emplace_back(
            std::make_unique<sim::SimPciCard>(place, fw, sim::PciCardLayout{base, base + 0x100, base + 0x200}));
        driver.PlaceCard(card);
        return PciRig{fw, card};
    }

    // The board object in a slot, for the transport steps no export reaches.
    static Board& SlotBoard(int index) { return *TheBoardTable().At(index); }

    // Time goes on with a real clock for boards attached from now on.
    static void UseRealClock() { platform::InstallClock(nullptr); }

    SteppingClock clock;
    ScopedClock useClock{clock};
    sim::SimDriver driver;
    sim::DriverPlug plug{driver};

private:
    std::deque<std::unique_ptr<sim::BoardFirmware>> firmware;
    std::deque<std::unique_ptr<sim::SimPciCard>> cards;
};

}  // namespace pelmora::test
