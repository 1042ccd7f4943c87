// The requests that the local-bus boards make of the kernel driver, each
// one device control request on the board's own handle.
#pragma once

#include <cstdint>
#include <vector>

#include "bus/DriverBlocks.h"
#include "platform/DriverDevice.h"

namespace pelmora::bus {

class KernelDriver {
public:
    bool IsOpen() const { return device.IsOpen(); }

    // Port transfers.  A read the driver refuses yields 0x00: on a status
    // port that reads as "not ready, no reply, no reset", so a dead driver
    // shows as time-out faults and never as data.
    uint8_t InByte(uint32_t port);
    void OutByte(uint32_t port, uint8_t value);
    void OutDword(uint32_t port, uint32_t value);

    // Registration: the driver writes the card handle into the block
    // (0 = refused).  Unregistering takes the block that was registered.
    void RegisterCard(CardBlock& card);
    void UnregisterCard(CardBlock& card);

    // PCI: the cards with these ids in the driver's order (at most 30), a
    // card's description, and 4 bytes of a card's configuration space
    // (false unless the driver reports the read done).
    std::vector<PciPlace> ScanPciCards(uint32_t vendorId, uint32_t deviceId);
    void GetPciCardInfo(const PciPlace& place, CardBlock& card);
    bool ReadPciConfig(const PciPlace& place, uint32_t offset, std::array<uint8_t, 4>& out);

private:
    platform::DriverDevice device;
};

}  // namespace pelmora::bus
