// POSIX half of the driver device: no kernel driver, an in-process one
// that the simulated bench plugs in.
#include <array>
#include <atomic>

#include "platform/DriverDevice.h"
#include "platform/DriverDeviceBackend.h"

namespace pelmora::platform {

namespace {

std::atomic<DriverDeviceBackend*> plugged{nullptr};
std::atomic<uint64_t> nextHandle{1};

// Buffers announced for the request in progress on this thread.  Addresses
// are small tokens: a 64-bit pointer does not fit a 32-bit block word.
constexpr std::size_t MaxBuffers = 4;
constexpr uint32_t FirstBufferAddress = 0x00010000;
constexpr uint32_t BufferAddressStep = 0x00010000;
thread_local std::array<std::span<uint8_t>, MaxBuffers> announced{};
thread_local std::size_t announcedCount = 0;

DriverDeviceBackend* Plugged() { return plugged.load(std::memory_order_acquire); }

}  // namespace

void PlugDriverDevice(DriverDeviceBackend* backend) { plugged.store(backend, std::memory_order_release); }

std::span<uint8_t> DriverBufferAt(uint32_t address, std::size_t length) {
    if (address < FirstBufferAddress || (address - FirstBufferAddress) % BufferAddressStep != 0) return {};
    const std::size_t index = (address - FirstBufferAddress) / BufferAddressStep;
    if (index >= announcedCount || announced[index].size() < length) return {};
    return announced[index];
}

DriverDevice::DriverDevice() {
    DriverDeviceBackend* backend = Plugged();
    if (backend == nullptr) return;  // as without the kernel driver installed
    const uint64_t id = nextHandle.fetch_add(1, std::memory_order_relaxed);
    if (!backend->Open(id)) return;
    handle = static_cast<uintptr_t>(id);
    open = true;
}

DriverDevice::~DriverDevice() {
    if (!open) return;
    if (DriverDeviceBackend* backend = Plugged()) backend->Close(handle);
}

bool DriverDevice::Control(uint32_t code, std::span<uint8_t> block) {
    DriverDeviceBackend* backend = open ? Plugged() : nullptr;
    const bool done = backend != nullptr && backend->Control(handle, code, block);
    announcedCount = 0;  // buffers are announced for one request only
    return done;
}

uint32_t DriverDevice::BufferAddress(std::span<uint8_t> buffer) {
    if (announcedCount >= MaxBuffers) return 0;
    announced[announcedCount] = buffer;
    return FirstBufferAddress + static_cast<uint32_t>(announcedCount++) * BufferAddressStep;
}

}  // namespace pelmora::platform
