// POSIX half of the driver device: there is no kernel driver for the
// local-bus boards here, so every open fails exactly as it does on Windows
// when the driver is not installed.  (The simulated bench brings a device
// of its own through its platform.)
#include "src/platform/NeverDestroyed.h"
#include "src/platform/OsDriverDevice.h"
#if defined(__linux__)
#include "src/platform/linux/SystemDriverDevice.h"
#endif

namespace pelmora::platform {

namespace {

class NoDriver final : public DriverDevice {
public:
    bool Open(Handle&) override { return false; }
    void Close(Handle) override {}
    bool Control(Handle, uint32_t, std::span<uint8_t>) override { return false; }
    uint32_t BufferAddress(Handle, std::span<uint8_t>) override { return 0; }
};

}  // namespace

DriverDevice& OsDriverDevice() {
#if defined(__linux__)
    return linuxhw::SystemDriverDevice();  // the requests answered in user space
#else
    static NeverDestroyed<NoDriver> device;
    return *device;
#endif
}

}  // namespace pelmora::platform
