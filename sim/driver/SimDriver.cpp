// The simulated driver's bus, behaviour switches, observation and handles.
// The requests themselves are answered in SimDriverRequests.cpp.
#include "sim/driver/SimDriver.h"

#include <utility>

#include "sim/driver/DriverRequestCodes.h"
#include "sim/driver/SimPortBoard.h"

namespace pelmora::sim {

SimDriver::SimDriver() = default;
SimDriver::~SimDriver() = default;

void SimDriver::PlacePortBoard(uint32_t base, BoardFirmware& firmware) {
    std::lock_guard lock(mutex);
    // The unique_ptr owns the board, while devices keeps only the raw pointer. That pointer stays
    // good when ownedDevices grows, because only the unique_ptr moves and the board does not.
    ownedDevices.push_back(std::make_unique<SimPortBoard>(base, firmware));
    devices.push_back(ownedDevices.back().get());
}

void SimDriver::PlaceCard(SimPciCard& card) {
    std::lock_guard lock(mutex);
    // A card goes into both lists. devices routes port transfers to it, and cards lets scans,
    // card-info and configuration requests find it. The driver does not own it.
    devices.push_back(&card);
    cards.push_back(&card);
}

void SimDriver::SetInstalled(bool on) {
    std::lock_guard lock(mutex);
    installed = on;
}

void SimDriver::RefuseRegistrations(bool refuse) {
    std::lock_guard lock(mutex);
    refuseAll = refuse;
}

void SimDriver::RefuseRegistrationAt(uint32_t base) {
    std::lock_guard lock(mutex);
    refusedBases.insert(base);
}

void SimDriver::SetRegistrationFilter(RegistrationFilter filter) {
    std::lock_guard lock(mutex);
    registrationFilter = std::move(filter);
}

void SimDriver::RefuseTransfers(bool refuse) {
    std::lock_guard lock(mutex);
    refuseTransfers = refuse;
}

DriverCounts SimDriver::Counts() const {
    std::lock_guard lock(mutex);
    return counts;
}

void SimDriver::ResetCounts() {
    std::lock_guard lock(mutex);
    // Only the observations go back to zero. Open handles, registrations, recorded errors and the
    // recordPorts switch stay as they are.
    counts = DriverCounts{};
    strayTransfers = 0;
    portsRead.clear();
}

int SimDriver::OpenHandles() const {
    std::lock_guard lock(mutex);
    return static_cast<int>(openHandles.size());
}

std::vector<RegisteredRange> SimDriver::RegisteredRanges() const {
    std::lock_guard lock(mutex);
    std::vector<RegisteredRange> out;
    for (const auto& [handle, reg] : registrations) out.insert(out.end(), reg.ranges.begin(), reg.ranges.end());
    return out;
}

std::size_t SimDriver::Registrations() const {
    std::lock_guard lock(mutex);
    return registrations.size();
}

int64_t SimDriver::StrayTransfers() const {
    std::lock_guard lock(mutex);
    return strayTransfers;
}

std::vector<uint32_t> SimDriver::PortsRead() const {
    std::lock_guard lock(mutex);
    return portsRead;
}

void SimDriver::RecordPorts(bool on) {
    std::lock_guard lock(mutex);
    recordPorts = on;
}

std::vector<std::string> SimDriver::Errors() const {
    std::lock_guard lock(mutex);
    return errors;
}

// Takes no lock itself: the callers already hold the mutex when they record an error.
void SimDriver::Error(std::string what) { errors.push_back(std::move(what)); }

// Devices are asked in the order they were placed, so where two claim the same port the first one
// placed answers. Null means a stray transfer. The caller holds the mutex.
SimIoDevice* SimDriver::DeviceAt(uint32_t port) {
    for (SimIoDevice* device : devices) {
        if (device->Claims(port)) return device;
    }
    return nullptr;
}

SimPciCard* SimDriver::CardAt(const PciLocation& place) {
    for (SimPciCard* card : cards) {
        const PciLocation& p = card->Place();
        if (p.bus == place.bus && p.slot == place.slot && p.function == place.function) return card;
    }
    return nullptr;
}

bool SimDriver::Open(Handle& handle) {
    std::lock_guard lock(mutex);
    // A failed open is not counted and leaves the caller's handle untouched.
    if (!installed) return false;
    ++counts.opens;
    handle = nextHandle++;
    openHandles.insert(handle);
    return true;
}

void SimDriver::Close(Handle handle) {
    std::lock_guard lock(mutex);
    ++counts.closes;
    announced.erase(handle);
    // erase gives the number of handles removed, so 0 means an unknown handle or a second close.
    // The attempt is already counted in closes by then.
    if (openHandles.erase(handle) == 0) {
        Error("close of handle " + std::to_string(handle) + " that is not open");
        return;
    }
    // Registrations that outlive their handle are reported one by one and then dropped, so their
    // ranges can be registered again. erase returns the next element, which is why the iterator
    // advances only in the other branch.
    for (auto it = registrations.begin(); it != registrations.end();) {
        if (it->second.owner == handle) {
            Error("handle " + std::to_string(handle) + " closed while card " + std::to_string(it->first) +
                  " is still registered");
            it = registrations.erase(it);
        } else {
            ++it;
        }
    }
}

bool SimDriver::Control(Handle handle, uint32_t code, std::span<uint8_t> block) {
    std::lock_guard lock(mutex);
    if (openHandles.count(handle) == 0) {
        Error("request on handle " + std::to_string(handle) + " that is not open");
        return false;
    }
    bool done = false;
    switch (code) {
        case TransferCode: done = Transfer(block); break;
        case RegisterCardCode: done = RegisterCard(handle, block); break;
        case UnregisterCardCode: done = UnregisterCard(block); break;
        case ScanCardsCode: done = ScanCards(block); break;
        case CardInfoCode: done = CardInfo(block); break;
        case ReadConfigCode: done = ReadConfig(handle, block); break;
        default: Error("unknown request code " + std::to_string(code)); break;
    }
    announced.erase(handle);  // buffers are announced for one request only
    return done;
}

namespace {
constexpr uint32_t FirstBufferAddress = 0x00010000;
constexpr uint32_t BufferAddressStep = 0x00010000;
constexpr std::size_t MaxAnnouncedBuffers = 4;
}  // namespace

// Gives the n-th buffer of a handle the token n * 0x10000: the first gets 0x10000, the second
// 0x20000. A fifth buffer gets 0, which AnnouncedBuffer rejects because it lies below the first
// token. The buffer is held as a span, so its memory must last until the request that uses it has
// ended.
uint32_t SimDriver::BufferAddress(Handle handle, std::span<uint8_t> buffer) {
    std::lock_guard lock(mutex);
    std::vector<std::span<uint8_t>>& buffers = announced[handle];
    if (buffers.size() >= MaxAnnouncedBuffers) return 0;
    buffers.push_back(buffer);
    return FirstBufferAddress + static_cast<uint32_t>(buffers.size() - 1) * BufferAddressStep;
}

// Undoes the arithmetic of BufferAddress: 0x20000 gives (0x20000 - 0x10000) / 0x10000 = index 1.
// The lower bound must be tested first, because the unsigned subtraction would wrap for a smaller
// address.
std::span<uint8_t> SimDriver::AnnouncedBuffer(uint64_t handle, uint32_t address, std::size_t length) const {
    if (address < FirstBufferAddress || (address - FirstBufferAddress) % BufferAddressStep != 0) return {};
    const auto it = announced.find(handle);
    if (it == announced.end()) return {};
    const std::size_t index = (address - FirstBufferAddress) / BufferAddressStep;
    // A buffer longer than asked is accepted and returned whole, so the caller has to cut it to
    // the length it wants.
    if (index >= it->second.size() || it->second[index].size() < length) return {};
    return it->second[index];
}

}  // namespace pelmora::sim
