// Where there is no kernel driver (every build but the Windows one), the
// driver device is in-process: a driver object can be plugged in, and every
// handle opened while it is plugged talks to it.  With nothing plugged in,
// opening fails exactly as it does when the kernel driver is not installed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pelmora::platform {

class DriverDeviceBackend {
public:
    virtual ~DriverDeviceBackend() = default;
    // A handle is being opened; false refuses it (no driver).  Handle
    // numbers are never reused within a process.
    virtual bool Open(uint64_t handle) = 0;
    virtual void Close(uint64_t handle) = 0;
    // One request on an open handle: the block as the library built it, to
    // read and answer in place.  The result is what the device reports.
    virtual bool Control(uint64_t handle, uint32_t code, std::span<uint8_t> block) = 0;
};

// Plugs a driver in (nullptr unplugs).  Requests and closes always go to
// the driver plugged in at the time; with none, they reach nothing.
void PlugDriverDevice(DriverDeviceBackend* backend);

// For the plugged driver during a request: the buffer that the library
// announced under `address` (DriverDevice::BufferAddress) on this thread,
// or an empty span when there is none or it is shorter than `length`.
std::span<uint8_t> DriverBufferAt(uint32_t address, std::size_t length);

}  // namespace pelmora::platform
