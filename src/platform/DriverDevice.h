// The kernel driver's device, as the local-bus boards reach it: one handle
// per board, opened at construction and closed at destruction, and device
// control requests whose only argument is a block that the driver reads
// and writes in place.  Building and reading the blocks is the same on
// every OS (bus/DriverBlocks.h); only these three steps differ.
#pragma once

#include <cstdint>
#include <span>

namespace pelmora::platform {

class DriverDevice {
public:
    // Opens the device; IsOpen() tells whether that worked.
    DriverDevice();
    // Closes the handle if it was opened; nothing otherwise.
    ~DriverDevice();
    DriverDevice(const DriverDevice&) = delete;
    DriverDevice& operator=(const DriverDevice&) = delete;

    bool IsOpen() const { return open; }

    // One device control request with an input block only: no output
    // buffer, no overlapped structure.  The result is the device's own
    // answer (false without a handle); most callers do not look at it.
    bool Control(uint32_t code, std::span<uint8_t> block);

    // The 32-bit address under which the driver writes into `buffer`
    // during the next request made on this thread (blocks carry buffer
    // addresses as 32-bit words).
    uint32_t BufferAddress(std::span<uint8_t> buffer);

private:
    uintptr_t handle = 0;
    bool open = false;
};

}  // namespace pelmora::platform
