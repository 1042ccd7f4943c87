// The bus of a simulated IoNet unit with its board modules: eight-channel
// board processors at data ports 0x2B0 (and 0x2B4 on a two-module unit),
// each with its status / control port one above.  Any other port reads as
// an empty bus (0xFF) and ignores writes.
#pragma once

#include <memory>
#include <vector>

#include "sim/firmware/BoardFirmware.h"
#include "sim/ionet/UnitBus.h"

namespace pelmora::sim {

class ModuleBus final : public UnitBus {
public:
    static constexpr int16_t ChannelsPerModule = 8;

    // `boardType` 430 (one module) or 431 (two).
    explicit ModuleBus(int16_t boardType);

    uint8_t Read(uint16_t port) override;
    void Write(uint16_t port, uint8_t value) override;
    // Power-on: every module runs its reset.
    void PowerCycle() override;

    int ModuleCount() const { return static_cast<int>(modules.size()); }
    BoardFirmware& Module(int m) { return *modules.at(static_cast<std::size_t>(m)); }

private:
    // The module whose data port is `port` or `port` - 1, with which of them.
    BoardFirmware* Find(uint16_t port, bool& isStatusPort);

    std::vector<std::unique_ptr<BoardFirmware>> modules;
};

}  // namespace pelmora::sim
