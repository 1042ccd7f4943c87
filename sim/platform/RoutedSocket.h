// A board's UDP socket in the simulated library: a real socket on the
// loopback interface, whose datagrams to a bench unit's address go to that
// unit's own loopback socket and whose replies from there read as from the
// unit's address.  Nothing ever reaches the real network: a datagram to an
// address that is not on the bench is swallowed, as by a unit that is
// switched off.
#pragma once

#include <cstdint>
#include <vector>

#include "src/platform/DatagramSocket.h"
#include "sim/platform/LoopbackUnit.h"
#include "src/platform/OsSocket.h"
#include "src/platform/Platform.h"

namespace pelmora::sim {

// The bench's units as the sockets reach them.
class LoopbackUnits {
public:
    virtual ~LoopbackUnits() = default;
    virtual LoopbackUnit* ByBenchAddress(uint32_t address) = 0;
    virtual LoopbackUnit* ByEndpoint(platform::Ipv4Endpoint endpoint) = 0;
    // Sends every delayed reply that is due; the next due time or -1.
    virtual int64_t SendDue(int64_t nowMs) = 0;
};

class RoutedSocket final : public platform::DatagramSocket {
public:
    RoutedSocket(platform::OsSocket socket, LoopbackUnits& units, platform::Platform& clock);

    // Binds to the loopback interface whatever address is asked for.
    platform::IoStatus Bind(platform::Ipv4Endpoint local) override;
    platform::Ipv4Endpoint LocalEndpoint() const override { return socket.LocalEndpoint(); }
    platform::IoStatus SetSendTimeoutMs(uint32_t ms) override { return socket.SetSendTimeoutMs(ms); }
    platform::IoStatus SetReceiveTimeoutMs(uint32_t ms) override { return socket.SetReceiveTimeoutMs(ms); }
    platform::IoResult SendWithin(std::span<const uint8_t> bytes, platform::Ipv4Endpoint to,
                       const platform::Deadline& deadline) override;
    platform::IoResult ReceiveWithin(std::span<uint8_t> buffer, const platform::Deadline& deadline) override;

private:
    platform::OsSocket socket;
    LoopbackUnits& units;
    platform::Platform& clock;
};

}  // namespace pelmora::sim
