/*
 * Stands in for the machine's I/O ports, passing each access to the simulated device that claims
 * the port. Opening a range or a mapped BAR file records it and hands out a window, which adds its
 * base to every offset and looks the device up anew each time. One mutex guards the lists, the
 * counter and the refusal switch.
 */
#include "tests/linuxhw/SimPortSpace.h"

namespace pelmora::test {

namespace {

class SimWindow final : public platform::linuxhw::IoWindow {
public:
    SimWindow(SimPortSpace& bus, uint32_t firstPort) : space(bus), base(firstPort) {}
    bool Read8(uint32_t offset, uint8_t& value) override {
        sim::SimIoDevice* d = space.DeviceAt(base + offset);
        // An unclaimed port reads as 0xFF and still counts as a successful read; DeviceAt has
        // noted it as a stray.
        value = d != nullptr ? d->In(base + offset) : 0xFF;
        return true;
    }
    bool Write8(uint32_t offset, uint8_t value) override {
        if (sim::SimIoDevice* d = space.DeviceAt(base + offset)) d->Out(base + offset, value);
        return true;
    }
    bool Write32(uint32_t offset, uint32_t value) override {
        sim::SimIoDevice* d = space.DeviceAt(base + offset);
        // Unlike the byte accesses, a dword fails when no device claims its first port or the
        // device declines it.
        return d != nullptr && d->OutDword(base + offset, value);
    }

private:
    // Not owned: the port space must outlive its windows.
    SimPortSpace& space;
    uint32_t base;
};

}  // namespace

void SimPortSpace::Place(sim::SimIoDevice& device) {
    std::lock_guard lock(mutex);
    // Only the pointer is kept, so the caller must keep the device alive.
    devices.push_back(&device);
}

void SimPortSpace::MapBarFile(const std::filesystem::path& file, uint32_t base) {
    std::lock_guard lock(mutex);
    barBases[file] = base;
}

void SimPortSpace::Refuse(bool refuse) {
    std::lock_guard lock(mutex);
    refused = refuse;
}

std::vector<OpenedRange> SimPortSpace::Opened() const {
    std::lock_guard lock(mutex);
    return opened;
}

int SimPortSpace::StrayAccesses() const {
    std::lock_guard lock(mutex);
    return strays;
}

sim::SimIoDevice* SimPortSpace::DeviceAt(uint32_t port) {
    std::lock_guard lock(mutex);
    for (sim::SimIoDevice* d : devices) {
        // The first device placed wins if two claim a port. The lock ends with this call, so the
        // device's own In or Out runs without it.
        if (d->Claims(port)) return d;
    }
    ++strays;
    return nullptr;
}

std::unique_ptr<platform::linuxhw::IoWindow> SimPortSpace::OpenPorts(uint32_t base, uint32_t length) {
    std::lock_guard lock(mutex);
    // Tested before recording, so Opened() lists only ranges that were really handed out.
    if (refused) return nullptr;
    opened.push_back({base, length, {}});
    return std::make_unique<SimWindow>(*this, base);
}

std::unique_ptr<platform::linuxhw::IoWindow> SimPortSpace::OpenBar(const std::filesystem::path& file, uint32_t length) {
    std::lock_guard lock(mutex);
    const auto it = barBases.find(file);
    if (refused || it == barBases.end()) return nullptr;
    opened.push_back({it->second, length, file});
    return std::make_unique<SimWindow>(*this, it->second);
}

}  // namespace pelmora::test
