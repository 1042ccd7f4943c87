// The simulated kernel driver.  It answers the library's requests by
// decoding the very blocks the library built, with its own reading of their
// layout: a block of the wrong size, a field that must be zero and is not,
// an unknown request code or command, or a release of something never
// acquired is recorded as an error for the test to fail on; nothing
// malformed is silently accepted.
//
// On its bus sit port boards and PCI cards; a transfer to a port that
// nothing claims reads 0xFF, as an empty bus does.  It registers cards
// (refusing ranges already held, or as told), scans the PCI bus in the
// order the cards were placed, and counts every request by kind.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "sim/driver/SimIoDevice.h"
#include "sim/firmware/BoardFirmware.h"
#include "sim/pci/SimPciCard.h"
#include "src/platform/DriverDevice.h"
#include "sim/base/Mutex.h"

namespace pelmora::sim {

struct DriverCounts {
    int64_t opens = 0;
    int64_t closes = 0;
    int64_t inByte = 0;
    int64_t outByte = 0;
    int64_t outDword = 0;
    int64_t registerCard = 0;
    int64_t unregisterCard = 0;
    int64_t scan = 0;
    int64_t cardInfo = 0;
    int64_t config = 0;

    int64_t Transfers() const { return inByte + outByte + outDword; }
    int64_t Requests() const { return Transfers() + registerCard + unregisterCard + scan + cardInfo + config; }
};

struct RegisteredRange {
    uint32_t base = 0;
    uint32_t length = 0;
};

class SimDriver final : public platform::DriverDevice {
public:
    SimDriver();
    ~SimDriver() override;

    // The bus.  Placed boards and cards must outlive the driver's use.
    void PlacePortBoard(uint32_t base, BoardFirmware& firmware);
    void PlaceCard(SimPciCard& card);

    // Behaviour.
    void SetInstalled(bool installed);          // false: every open fails
    void RefuseRegistrations(bool refuse);      // every registration gives card handle 0
    void RefuseRegistrationAt(uint32_t base);   // a card with an I/O range at `base` is refused
    void RefuseTransfers(bool refuse);          // transfers fail (and scribble on the data field)
    // Asked for every I/O range of every registration: true refuses the
    // card (a bench whose boards refuse at given times).  Called under the
    // driver's lock: it must not call back into the driver.
    using RegistrationFilter = std::function<bool(const RegisteredRange& range)>;
    void SetRegistrationFilter(RegistrationFilter filter);

    // Observation.
    DriverCounts Counts() const;
    void ResetCounts();
    int OpenHandles() const;
    std::vector<RegisteredRange> RegisteredRanges() const;
    std::size_t Registrations() const;
    int64_t StrayTransfers() const;             // transfers to ports that nothing claims
    std::vector<uint32_t> PortsRead() const;    // every InByte port, in order (kept while recording)
    void RecordPorts(bool on);
    std::vector<std::string> Errors() const;

    // The device.
    bool Open(Handle& handle) override;
    void Close(Handle handle) override;
    bool Control(Handle handle, uint32_t code, std::span<uint8_t> block) override;
    uint32_t BufferAddress(Handle handle, std::span<uint8_t> buffer) override;

private:
    struct Registration {
        uint64_t owner = 0;
        std::vector<uint8_t> items;  // the item count and items as registered
        std::vector<RegisteredRange> ranges;
    };

    void Error(std::string what);
    SimIoDevice* DeviceAt(uint32_t port);
    SimPciCard* CardAt(const PciLocation& place);
    bool Transfer(std::span<uint8_t> block);
    bool RegisterCard(uint64_t handle, std::span<uint8_t> block);
    bool UnregisterCard(std::span<uint8_t> block);
    bool ScanCards(std::span<uint8_t> block);
    bool CardInfo(std::span<uint8_t> block);
    bool ReadConfig(uint64_t handle, std::span<uint8_t> block);
    // The buffer announced under `address` for the request in progress on
    // `handle`, or an empty span when there is none or it is too short.
    std::span<uint8_t> AnnouncedBuffer(uint64_t handle, uint32_t address, std::size_t length) const;

    mutable base::Mutex mutex;
    std::vector<std::unique_ptr<SimIoDevice>> ownedDevices;
    std::vector<SimIoDevice*> devices;
    std::vector<SimPciCard*> cards;

    bool installed = true;
    bool refuseAll = false;
    std::set<uint32_t> refusedBases;
    RegistrationFilter registrationFilter;
    bool refuseTransfers = false;

    std::set<uint64_t> openHandles;
    uint64_t nextHandle = 1;  // handle numbers are never reused
    // Buffers announced for the next request, per handle.  Addresses are
    // small tokens: a 64-bit pointer does not fit a 32-bit block word.
    std::map<uint64_t, std::vector<std::span<uint8_t>>> announced;
    std::map<uint32_t, Registration> registrations;  // by card handle
    uint32_t nextCardHandle = 0x100;

    DriverCounts counts;
    int64_t strayTransfers = 0;
    bool recordPorts = false;
    std::vector<uint32_t> portsRead;
    std::vector<std::string> errors;
};

}  // namespace pelmora::sim
