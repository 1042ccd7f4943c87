// The simulated bench inside the tool: a simulated kernel driver with port
// boards and PCI cards on its bus, and simulated IoNet units on loopback
// addresses, so that every command works without hardware.  The driver is
// given to the tool's platform when the first local-bus board is placed.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "board/BoardTypes.h"
#include "driver/SimDriver.h"
#include "firmware/BoardFirmware.h"
#include "ionet/SimulatedIoNetUnit.h"
#include "pci/SimPciCard.h"

namespace pelmora::tool {

class SimulatedBench {
public:
    SimulatedBench() = default;
    ~SimulatedBench();
    SimulatedBench(const SimulatedBench&) = delete;
    SimulatedBench& operator=(const SimulatedBench&) = delete;

    // Places a simulated board of `type` that the library will find at
    // `address` (for PCI address 0: a card on the bus that a scan finds; for
    // network types: a unit serving that loopback address, or any free one
    // when the address is 0).  Its channels read a fixed pattern of counts.
    // Returns the board's processors (one per module), or nullptr with
    // `error` set.
    struct Placed {
        std::vector<sim::BoardFirmware*> modules;  // channels 8m.. on module m of a unit
        uint32_t address = 0;                      // the address to attach with
    };
    std::optional<Placed> Place(const BoardTypeInfo& type, uint32_t address, std::string& error);

    // The server of the n-th unit placed.
    sim::IoNetUnitServer& UnitServer(std::size_t n) { return units.at(n)->Server(); }

    // The raw count the simulator gives channel `ch` of a placed board.
    static int16_t PatternCount(const BoardTypeInfo& type, int channel);

private:
    void PlugDriver();

    std::unique_ptr<sim::SimDriver> driver;
    std::deque<std::unique_ptr<sim::BoardFirmware>> firmware;
    std::deque<std::unique_ptr<sim::SimPciCard>> cards;
    std::deque<std::unique_ptr<sim::SimulatedIoNetUnit>> units;
    uint32_t nextPciBase = 0xE000;
    uint32_t nextPciSlot = 3;
};

}  // namespace pelmora::tool
