#include "src/platform/AbsentDriverDevice.h"

#include "src/platform/NeverDestroyed.h"

namespace pelmora::platform {

namespace {

class AbsentDriver final : public DriverDevice {
public:
    bool Open(Handle&) override { return false; }
    void Close(Handle) override {}
    bool Control(Handle, uint32_t, std::span<uint8_t>) override { return false; }
    uint32_t BufferAddress(Handle, std::span<uint8_t>) override { return 0; }
};

}  // namespace

DriverDevice& AbsentDriverDevice() {
    static NeverDestroyed<AbsentDriver> device;
    return *device;
}

}  // namespace pelmora::platform
