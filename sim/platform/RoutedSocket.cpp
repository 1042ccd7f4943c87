#include "sim/platform/RoutedSocket.h"

#include <algorithm>

namespace pelmora::sim {

namespace {
constexpr uint32_t Loopback = 0x7F000001;
}

RoutedSocket::RoutedSocket(platform::OsSocket s, LoopbackUnits& u, platform::Platform& c)
    : socket(std::move(s)), units(u), clock(c) {}

platform::IoStatus RoutedSocket::Bind(platform::Ipv4Endpoint local) {
    return socket.Bind({Loopback, local.port});
}

platform::IoResult RoutedSocket::SendWithin(std::span<const uint8_t> bytes, platform::Ipv4Endpoint to,
                                 const platform::Deadline& deadline) {
    LoopbackUnit* unit = units.ByBenchAddress(to.address);
    if (unit == nullptr) return platform::IoResult::Of(platform::IoStatus::Done, bytes.size());  // no unit there: nobody hears it
    return unit->Exchange(socket, bytes, deadline, clock.NowMs());
}

// Replies come from the units' loopback sockets; a delayed one is sent
// when it is due, while the board waits.
platform::IoResult RoutedSocket::ReceiveWithin(std::span<uint8_t> buffer, const platform::Deadline& deadline) {
    for (;;) {
        const int64_t now = clock.NowMs();
        const int64_t nextDue = units.SendDue(now);
        platform::IoResult r;
        if (nextDue < 0 || deadline.RemainingUs() <= static_cast<uint64_t>(nextDue - now) * 1000) {
            r = socket.ReceiveWithin(buffer, deadline);
        } else {
            // Wait no longer than until the next held reply is due.
            const platform::Deadline untilDue(clock, nextDue - now);
            r = socket.ReceiveWithin(buffer, untilDue);
            if (r.status == platform::IoStatus::TimedOut) continue;
        }
        if (r.status == platform::IoStatus::Done) {
            if (LoopbackUnit* unit = units.ByEndpoint(r.from)) r.from = {unit->BenchAddress(), r.from.port};
        }
        return r;
    }
}

}  // namespace pelmora::sim
