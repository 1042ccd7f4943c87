// The raw ICMP socket of the simulated library: no raw socket at all (none
// is needed, and none is allowed to most users).  An echo request to a
// bench unit's address is answered at once with the echo reply its host
// would send; any other address answers nothing, and the probe waits out
// its window as for a host that does not reply.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "src/platform/DatagramSocket.h"
#include "src/platform/Platform.h"

namespace pelmora::sim {

class BenchEchoSocket final : public platform::DatagramSocket {
public:
    // `answers(address)`: whether a host of the bench answers at `address`.
    BenchEchoSocket(platform::Platform& clock, std::function<bool(uint32_t)> answers);

    platform::IoStatus Bind(platform::Ipv4Endpoint) override { return platform::IoStatus::Done; }
    platform::Ipv4Endpoint LocalEndpoint() const override { return {}; }
    platform::IoStatus SetSendTimeoutMs(uint32_t) override { return platform::IoStatus::Done; }
    platform::IoStatus SetReceiveTimeoutMs(uint32_t) override { return platform::IoStatus::Done; }
    platform::IoResult SendWithin(std::span<const uint8_t> bytes, platform::Ipv4Endpoint to,
                       const platform::Deadline& deadline) override;
    platform::IoResult ReceiveWithin(std::span<uint8_t> buffer, const platform::Deadline& deadline) override;

private:
    platform::Platform& clock;
    std::function<bool(uint32_t)> answers;
    std::vector<uint8_t> pending;  // the echo reply, IPv4 header first
    uint32_t pendingFrom = 0;
};

}  // namespace pelmora::sim
