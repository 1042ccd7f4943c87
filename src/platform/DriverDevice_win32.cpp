// Windows half of the driver device: the kernel driver's device
// "\\.\WINDRVR", opened for reading, shared for reading and writing, with
// the overlapped flag (the driver requires it, even though every request
// here is synchronous).
#include <windows.h>

#include "platform/DriverDevice.h"

namespace pelmora::platform {

namespace {

// Blocks carry buffer addresses as 32-bit words: only a 32-bit process can
// hand the driver its buffers.  A 64-bit build never opens the device, so
// its local-bus boards fail to attach with OpenFault, as without a driver,
// and no block with a cut-down address ever reaches the kernel.
constexpr bool BlocksHoldOurAddresses = sizeof(void*) == 4;

HANDLE AsHandle(uintptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

DriverDevice::DriverDevice() {
    if (!BlocksHoldOurAddresses) return;
    HANDLE h = CreateFileA("\\\\.\\WINDRVR", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    handle = reinterpret_cast<uintptr_t>(h);
    open = true;
}

DriverDevice::~DriverDevice() {
    if (open) CloseHandle(AsHandle(handle));
}

bool DriverDevice::Control(uint32_t code, std::span<uint8_t> block) {
    if (!open) return false;
    DWORD returned = 0;  // the driver answers inside the block; the count means nothing here
    const BOOL done = DeviceIoControl(AsHandle(handle), static_cast<DWORD>(code), block.data(),
                                      static_cast<DWORD>(block.size()), nullptr, 0, &returned, nullptr);
    return done != FALSE;
}

uint32_t DriverDevice::BufferAddress(std::span<uint8_t> buffer) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer.data()));
}

}  // namespace pelmora::platform
