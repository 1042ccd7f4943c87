// The requests that the local-bus boards make of the kernel driver, each
// one device control request on the board's own handle.  The handle is
// opened on the platform's driver device at construction and closed at
// destruction (only if it was opened).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "src/bus/DriverBlocks.h"
#include "src/platform/DriverDevice.h"

namespace pelmora::bus {

// The cards a scan found, in the driver's order (a scan block holds 30).
struct PciCardList {
    std::array<PciPlace, ScanBlock::MaxCards> places{};
    std::size_t count = 0;
    std::span<const PciPlace> Cards() const { return std::span<const PciPlace>(places).first(count); }
};

class KernelDriver {
public:
    explicit KernelDriver(platform::DriverDevice& device);
    ~KernelDriver();
    KernelDriver(const KernelDriver&) = delete;
    KernelDriver& operator=(const KernelDriver&) = delete;

    bool IsOpen() const { return open; }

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

    // PCI: the cards with these ids, a card's description, and 4 bytes of
    // a card's configuration space (false unless the driver reports the
    // read done).
    PciCardList ScanPciCards(uint32_t vendorId, uint32_t deviceId);
    void GetPciCardInfo(const PciPlace& place, CardBlock& card);
    bool ReadPciConfig(const PciPlace& place, uint32_t offset, std::array<uint8_t, 4>& out);

private:
    // One request on this board's handle; false without a handle.
    bool Request(uint32_t code, std::span<uint8_t> block);

    platform::DriverDevice& device;
    platform::DriverDevice::Handle handle = 0;
    bool open = false;
};

}  // namespace pelmora::bus
