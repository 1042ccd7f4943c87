// The Linux driver device over a fake root, as the platform's driver
// device of the loaded library: boards of the simulator behind a port
// space of simulated boards, a stepping clock, and at the end the library
// unloaded.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "pelmora.h"
#include "sim/driver/SimPortBoard.h"
#include "sim/firmware/BoardFirmware.h"
#include "sim/pci/SimPciCard.h"
#include "src/api/Library.h"
#include "src/platform/linux/LinuxDriverDevice.h"
#include "tests/linuxhw/FakeRoot.h"
#include "tests/linuxhw/SimPortSpace.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/TestPlatform.h"

namespace pelmora::test {

// The family's identity in configuration space, as the cards carry it.
inline constexpr uint16_t PlxVendor = 0x10B5;
inline constexpr uint16_t Plx9050 = 0x9050;
inline constexpr uint16_t FamilyVendor = 0x5A17;

class LinuxBench : public ::testing::Test {
protected:
    void SetUp() override {
        platform.UseDriver(&device);
        LibraryLoad(platform);
    }
    void TearDown() override { LibraryUnload(); }

    // A port board of `type` on ports base and base + 1.
    sim::BoardFirmware& AddPortBoard(int16_t type, uint32_t base) {
        sim::BoardFirmware& fw = *firmware.emplace_back(std::make_unique<sim::BoardFirmware>(type));
        ports.Place(*portBoards.emplace_back(std::make_unique<sim::SimPortBoard>(base, fw)));
        return fw;
    }
    // A family card of `type` in sysfs at `name` (domain 0, bus, slot,
    // function as given) whose status, bridge and mailbox BARs 0, 1, 2 lie
    // at base, base + 0x100 and base + 0x200, behind a memory BAR 3.
    sim::BoardFirmware& AddPciCard(int16_t type, const std::string& name, sim::PciLocation place, uint32_t base) {
        sim::BoardFirmware& fw = *firmware.emplace_back(std::make_unique<sim::BoardFirmware>(type));
        sim::SimPciCard& card = *cards.emplace_back(
            std::make_unique<sim::SimPciCard>(place, fw, sim::PciCardLayout{base, base + 0x100, base + 0x200}));
        ports.Place(card);
        root.AddPciFunction(name, PlxVendor, Plx9050, FamilyVendor, static_cast<uint16_t>(type),
                            {{base, 32}, {base + 0x100, 128}, {base + 0x200, 256}, {0xFE000000, 0x1000, false}});
        for (int bar = 0; bar < 3; ++bar) {
            ports.MapBarFile(root / ("sys/bus/pci/devices/" + name + "/resource" + std::to_string(bar)),
                             base + static_cast<uint32_t>(bar) * 0x100);
        }
        return fw;
    }

    FakeRoot root;
    SimPortSpace ports;
    platform::linuxhw::LinuxDriverDevice device{root.Path(), ports};
    TestPlatform platform;
    SteppingClock clock;
    ScopedClock useClock{platform, clock};

private:
    std::deque<std::unique_ptr<sim::BoardFirmware>> firmware;
    std::deque<std::unique_ptr<sim::SimPortBoard>> portBoards;
    std::deque<std::unique_ptr<sim::SimPciCard>> cards;
};

}  // namespace pelmora::test
