// Claims a loopback address for a simulated unit.  Many test processes run
// at once, each with units on the same port: each unit takes an address of
// 127.0.0.0/8 that no other socket holds on that port, and the bind itself
// settles who gets it.
#pragma once

#include <cstdint>

#include "src/platform/OsSocket.h"

namespace pelmora::sim {

inline constexpr uint32_t LoopbackNet = 0x7F000000u;   // 127.0.0.0
inline constexpr uint32_t LoopbackMask = 0xFF000000u;  // /8
inline constexpr uint32_t LoopbackHost = 0x7F000001u;  // 127.0.0.1, this host's own address
constexpr bool IsLoopback(uint32_t address) { return (address & LoopbackMask) == LoopbackNet; }

// A UDP socket bound to `port` on a free loopback address other than
// 127.0.0.1, starting at a place that differs between processes and
// between calls, and moving on while the address is in use.  The socket is
// not Valid() when no address could be had.
platform::OsSocket BindFreeLoopback(uint16_t port, uint32_t& address);

}  // namespace pelmora::sim
