// Something on the simulated I/O bus: it claims some ports and answers the
// byte and dword transfers the simulated driver routes to it.
#pragma once

#include <cstdint>

namespace pelmora::sim {

class SimIoDevice {
public:
    virtual ~SimIoDevice() = default;
    virtual bool Claims(uint32_t port) const = 0;
    virtual uint8_t In(uint32_t port) = 0;
    virtual void Out(uint32_t port, uint8_t value) = 0;
    // False when the device has no dword register at that port.
    virtual bool OutDword(uint32_t port, uint32_t value) = 0;
};

}  // namespace pelmora::sim
