// A simulated PCI card of the board family: a PLX 9050 bridge (vendor
// 0x10B5, device 0x9050) whose configuration space carries subsystem
// vendor 0x5A17 and the board type code as subsystem id at 0x2C, three I/O
// ranges told apart by length, and a board processor behind a mailbox:
//
//   status range (32)   0x1C  status register: the processor's status bits
//   bridge range (128)  0x50  control register: dwords written are kept; a
//                             rising edge of the board reset line (bit 25)
//                             resets the processor
//   mailbox (256)       0x00..  reply area (read)
//                       0xEB  handshake: a write runs the command area as
//                             one command, a read acknowledges the reply
//                       0xF0..0xFF  command area, 16 bytes
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "sim/driver/SimIoDevice.h"
#include "sim/firmware/BoardFirmware.h"
#include "sim/base/Mutex.h"

namespace pelmora::sim {

// Where a card sits on the PCI bus.
struct PciLocation {
    uint32_t bus = 0;
    uint32_t slot = 0;
    uint32_t function = 0;
};

struct PciCardLayout {
    uint32_t statusBase = 0;
    uint32_t bridgeBase = 0;
    uint32_t mailboxBase = 0;
};

struct PciCardItem {
    uint32_t type = 0;
    uint32_t base = 0;
    uint32_t length = 0;
};

class SimPciCard final : public SimIoDevice {
public:
    static constexpr uint32_t StatusRangeLength = 32;
    static constexpr uint32_t BridgeRangeLength = 128;
    static constexpr uint32_t MailboxRangeLength = 256;
    static constexpr std::size_t CommandAreaSize = 16;

    // The subsystem id is the firmware's type code.
    SimPciCard(PciLocation place, BoardFirmware& firmware, PciCardLayout layout);

    const PciLocation& Place() const { return place; }
    // The card's description as the driver reports it: by default the three
    // I/O ranges; tests may add other items.
    std::vector<PciCardItem> Description() const;
    void AddDescriptionItem(const PciCardItem& item);
    void SetSubsystemIds(uint16_t vendor, uint16_t id);
    // Reads configuration space; false beyond its 256 bytes.
    bool ReadConfig(uint32_t offset, std::span<uint8_t> out) const;
    uint16_t VendorId() const;
    uint16_t DeviceId() const;

    // What the card saw.
    std::vector<uint32_t> BridgeWrites() const;
    int Handshakes() const;
    std::size_t LongestCommand() const;
    int StrayAccesses() const;  // accesses of the card's ranges at no register
    int GappedCommands() const; // command areas announced with bytes left unwritten

    bool Claims(uint32_t port) const override;
    uint8_t In(uint32_t port) override;
    void Out(uint32_t port, uint8_t value) override;
    bool OutDword(uint32_t port, uint32_t value) override;

private:
    static bool Within(uint32_t port, uint32_t base, uint32_t length) { return port >= base && port - base < length; }
    void Handshake();

    mutable base::Mutex mutex;
    PciLocation place;
    BoardFirmware& firmware;
    PciCardLayout layout;
    std::array<uint8_t, 256> config{};
    std::vector<PciCardItem> extraItems;

    std::array<uint8_t, CommandAreaSize> commandArea{};
    uint32_t writtenMask = 0;  // command area bytes written since the last handshake
    uint32_t bridgeControl = 0;
    std::vector<uint32_t> bridgeWrites;
    int handshakes = 0;
    std::size_t longestCommand = 0;
    int strayAccesses = 0;
    int gappedCommands = 0;
};

}  // namespace pelmora::sim
