// The I/O bus inside a simulated IoNet unit, as its request chains see it:
// byte ports read and written by number.
#pragma once

#include <cstdint>

namespace pelmora::sim {

class UnitBus {
public:
    virtual ~UnitBus() = default;
    virtual uint8_t Read(uint16_t port) = 0;
    virtual void Write(uint16_t port, uint8_t value) = 0;
    // The unit was switched off and on: everything on the bus starts afresh.
    virtual void PowerCycle() {}
};

}  // namespace pelmora::sim
