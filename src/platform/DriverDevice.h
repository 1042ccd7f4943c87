// The kernel driver's device, as the local-bus boards use it.
//
// This is a stable contract: the library's own platforms implement it (the
// Windows kernel driver; "no driver" elsewhere), and so may any code that
// links the static core and wants local-bus boards to reach something
// else, such as the simulated bench or a user's hardware-in-the-loop model.
//
// A board opens one handle at construction and closes it at destruction.
// In between it makes device control requests whose only argument is a
// block of little-endian 32-bit words that the device reads and answers in
// place (the request codes and block layouts are those of the kernel
// driver; see bus/DriverBlocks.h).  The contract, as the library keeps it:
//
//   - Open is called once per board; a device without a driver refuses
//     every handle, and the board then reports OpenFault.
//   - Every request names a handle that Open gave and Close has not yet
//     taken back.  A board releases its card registration (the unregister
//     request) before it closes the handle that made it.
//   - Close is called exactly once for each handle Open gave.
//   - Some blocks carry the 32-bit address of a buffer that the device is
//     to write into (the configuration-space read).  For those, the library
//     first asks BufferAddress for the address to put into the block; the
//     device must resolve it during the next request on that handle only.
//   - The library calls one handle from one thread at a time; different
//     handles may be used from different threads at once.
//   - No method throws.
#pragma once

#include <cstdint>
#include <span>

namespace pelmora::platform {

class DriverDevice {
public:
    using Handle = uint64_t;

    virtual ~DriverDevice() = default;

    // Opens a handle; false (and `handle` untouched) when there is no driver.
    virtual bool Open(Handle& handle) = 0;
    virtual void Close(Handle handle) = 0;
    // One request with an input block only.  The result is the device's own
    // report; the library looks at it only where the driver's answer lives
    // outside the block (a refused transfer).
    virtual bool Control(Handle handle, uint32_t code, std::span<uint8_t> block) = 0;
    // The address under which `buffer` is announced for the next request on
    // `handle`; 0 when the device cannot take it.
    virtual uint32_t BufferAddress(Handle handle, std::span<uint8_t> buffer) = 0;
};

}  // namespace pelmora::platform
