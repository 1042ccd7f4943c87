// A bench unit served on a real loopback address by an IoNet unit server:
// the server runs the requests on the unit's modules, with the unit's
// datagram faults (drop, delay, silence, restart) deciding each datagram.
// For programs that reach units over the operating system's sockets (the
// tool, tests); the simulated library routes datagrams in-process instead.
#pragma once

#include <cstdint>
#include <memory>

#include "sim/bench/BenchUnit.h"
#include "sim/ionet/IoNetUnitServer.h"

namespace pelmora::sim {

// Serves `unit` at `address` (a loopback address; 0: any free one).  The
// server must go before the unit; see IoNetUnitServer::Running.
std::unique_ptr<IoNetUnitServer> ServeOnLoopback(BenchUnit& unit, uint32_t address);

}  // namespace pelmora::sim
