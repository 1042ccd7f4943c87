/*
 * Routes each port access on the unit's bus to the board module that owns the port, through one
 * lookup shared by reads and writes.
 */
#include "sim/ionet/ModuleBus.h"

#include "sim/firmware/FirmwareTables.h"
#include "sim/ionet/UnitProtocol.h"

namespace pelmora::sim {

namespace {
constexpr uint8_t EmptyBus = 0xFF;
}

ModuleBus::ModuleBus(int16_t boardType) {
    // A board type without a firmware model still gets one module, and a larger count stops at
    // MaxModules.
    const FirmwareModel* model = FindFirmwareModel(boardType);
    const int count = model != nullptr ? model->moduleCount : 1;
    for (int m = 0; m < count && m < static_cast<int>(unit::MaxModules); ++m) {
        modules.push_back(std::make_unique<BoardFirmware>(boardType, ChannelsPerModule));
    }
}

// With two modules, port 0x2B5 passes over module 0 (0x2B0 and 0x2B1) and gives module 1 with
// isStatusPort true. Without a match isStatusPort is left untouched, so callers test the pointer
// first.
BoardFirmware* ModuleBus::Find(uint16_t port, bool& isStatusPort) {
    for (std::size_t m = 0; m < modules.size(); ++m) {
        const uint16_t data = unit::ModuleDataPort(m);
        if (port == data || port == data + 1) {
            isStatusPort = port != data;
            return modules[m].get();
        }
    }
    return nullptr;
}

uint8_t ModuleBus::Read(uint16_t port) {
    bool status = false;
    BoardFirmware* module = Find(port, status);
    if (module == nullptr) return EmptyBus;
    return status ? module->ReadStatus() : module->ReadData();
}

void ModuleBus::Write(uint16_t port, uint8_t value) {
    bool control = false;
    BoardFirmware* module = Find(port, control);
    if (module == nullptr) return;
    if (control) {
        module->WriteControl(value);
    } else {
        module->WriteData(value);
    }
}

void ModuleBus::PowerCycle() {
    for (auto& module : modules) module->WriteControl(0);
}

}  // namespace pelmora::sim
