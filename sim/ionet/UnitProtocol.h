// The request language of an IoNet unit, as the unit defines it: a 16-bit
// sequence number, then a chain of sub-commands that the unit runs in order
// against the ports of its own I/O bus.  Every multi-byte number travels
// low byte first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pelmora::sim::unit {

// The UDP port on which a unit listens.
inline constexpr uint16_t ListenPort = 4300;

enum SubCommand : uint8_t {
    SetTimeout = 0x01,   // value, 3 bytes: how long a WaitPort may hold the chain
    ReadPort = 0x02,     // port, 2 bytes: the byte read goes into the reply
    RepeatBegin = 0x03,  // count, 2 bytes: runs the chain up to RepeatEnd count times
    WritePort = 0x04,    // port, 2 bytes; value, 1 byte
    RepeatEnd = 0x05,
    WaitPort = 0x06,     // port, 2 bytes; mask, 1 byte: holds the chain until a mask bit shows
    UnitVersion = 0x07,  // the unit's version, 2 bytes, goes into the reply
    ResetCheck = 0x09,   // 1 byte into the reply, nonzero once after a restart
    Preamble = 0x0A,     // value, 2 bytes: opens every request
};

inline constexpr std::size_t SequenceBytes = 2;
// The largest datagram the unit sends.
inline constexpr std::size_t MaxReply = 1500;

// Board modules on the unit's bus: module m's data port is 0x2B0 + 4 m,
// its status (read) and control (write) port the next one up.
inline constexpr uint16_t FirstModulePort = 0x2B0;
inline constexpr uint16_t ModulePortStride = 4;
inline constexpr std::size_t MaxModules = 2;

constexpr uint16_t ModuleDataPort(std::size_t module) {
    return static_cast<uint16_t>(FirstModulePort + ModulePortStride * module);
}

}  // namespace pelmora::sim::unit
