// A board on a two-byte port range: the data port at `base`, the status
// port (read) and control port (write) at `base` + 1, wired to one board
// processor.
#pragma once

#include "sim/driver/SimIoDevice.h"
#include "sim/firmware/BoardFirmware.h"

namespace pelmora::sim {

class SimPortBoard final : public SimIoDevice {
public:
    SimPortBoard(uint32_t dataPort, BoardFirmware& processor) : base(dataPort), firmware(processor) {}

    bool Claims(uint32_t port) const override { return port == base || port == base + 1; }
    uint8_t In(uint32_t port) override { return port == base ? firmware.ReadData() : firmware.ReadStatus(); }
    void Out(uint32_t port, uint8_t value) override {
        if (port == base) {
            firmware.WriteData(value);
        } else {
            firmware.WriteControl(value);
        }
    }
    bool OutDword(uint32_t, uint32_t) override { return false; }

private:
    uint32_t base;
    BoardFirmware& firmware;
};

}  // namespace pelmora::sim
