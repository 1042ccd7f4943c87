// The IoNet datagram protocol, shared by the library's transport and the
// simulated unit.
//
// A request is a 16-bit sequence number followed by a chain of
// sub-commands that the unit runs in order against the board modules on its
// own I/O bus.  The reply carries the request's sequence number and every
// byte the chain's ReadPort and unit requests produced, in order.  Every
// multi-byte number is sent low byte first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/board/StatusWord.h"

namespace pelmora::net {

// The UDP port on which IoNet units listen.
inline constexpr uint16_t IoNetUnitPort = 4300;

enum SubCommand : uint8_t {
    SetTimeout = 0x01,   // value, 3 bytes: the unit's WaitPort time limit
    ReadPort = 0x02,     // port, 2 bytes: adds the byte read to the reply
    RepeatBegin = 0x03,  // count, 2 bytes: runs the chain up to RepeatEnd count times
    WritePort = 0x04,    // port, 2 bytes; value, 1 byte
    RepeatEnd = 0x05,
    WaitPort = 0x06,     // port, 2 bytes; mask, 1 byte: holds the chain until a mask bit shows
    UnitVersion = 0x07,  // adds the unit's version, 2 bytes
    ResetCheck = 0x09,   // adds 1 byte, nonzero once after the unit restarted
    Preamble = 0x0A,     // value, 2 bytes: opens every request
};

inline constexpr uint16_t PreambleValue = 30000;
inline constexpr std::size_t SequenceBytes = 2;
inline constexpr std::size_t MaxDatagram = 1500;
inline constexpr uint32_t MaxTimeoutValue = 0xFFFFFF;  // SetTimeout carries 24 bits

// Board modules on the unit's bus: module i's data port is 0x2B0 + 4 i, its
// status (read) and control (write) port the next one up.
inline constexpr uint16_t FirstModulePort = 0x2B0;
inline constexpr uint16_t ModulePortStride = 4;
inline constexpr std::size_t MaxModules = 2;
constexpr uint16_t ModuleDataPort(std::size_t module) {
    return static_cast<uint16_t>(FirstModulePort + ModulePortStride * module);
}
constexpr uint16_t StatusPortOf(uint16_t dataPort) { return static_cast<uint16_t>(dataPort + 1); }

// The modules' status bits are those of the port boards.  A module shows
// its reset as running with 0x10 (the same bit the port and PCI boards
// use), from the control write until the board processor is ready again.
inline constexpr uint8_t ModuleReady = StatusByte::Ready;
inline constexpr uint8_t ModuleReplyWaiting = StatusByte::ReplyWaiting;
inline constexpr uint8_t ModuleResetBusy = StatusByte::ResetBusy;

}  // namespace pelmora::net
