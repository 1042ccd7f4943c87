// Windows half of the driver device: the kernel driver's device
// "\\.\WINDRVR", opened for reading, shared for reading and writing, with
// the overlapped flag (the driver requires it, even though every request
// here is synchronous).
#include <windows.h>

#include "src/platform/NeverDestroyed.h"
#include "src/platform/OsDriverDevice.h"

namespace pelmora::platform {

namespace {

// Blocks carry buffer addresses as 32-bit words: only a 32-bit process can
// hand the driver its buffers.  A 64-bit build never opens the device, so
// its local-bus boards fail to attach with OpenFault, as without a driver,
// and no block with a cut-down address ever reaches the kernel.
constexpr bool BlocksHoldOurAddresses = sizeof(void*) == 4;

HANDLE AsHandle(DriverDevice::Handle handle) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle)); }

class KernelDriverDevice final : public DriverDevice {
public:
    bool Open(Handle& handle) override {
        if (!BlocksHoldOurAddresses) return false;
        HANDLE h = CreateFileA("\\\\.\\WINDRVR", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        handle = static_cast<Handle>(reinterpret_cast<uintptr_t>(h));
        return true;
    }

    void Close(Handle handle) override { CloseHandle(AsHandle(handle)); }

    bool Control(Handle handle, uint32_t code, std::span<uint8_t> block) override {
        DWORD returned = 0;  // the driver answers inside the block; the count means nothing here
        const BOOL done = DeviceIoControl(AsHandle(handle), static_cast<DWORD>(code), block.data(),
                                          static_cast<DWORD>(block.size()), nullptr, 0, &returned, nullptr);
        return done != FALSE;
    }

    // The driver writes into our memory directly.
    uint32_t BufferAddress(Handle, std::span<uint8_t> buffer) override {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer.data()));
    }
};

}  // namespace

DriverDevice& OsDriverDevice() {
    static NeverDestroyed<KernelDriverDevice> device;
    return *device;
}

}  // namespace pelmora::platform
