#include "sim/platform/RoutedSocket.h"

#include <algorithm>

#include "sim/base/SocketError.h"
#include "sim/ionet/LoopbackBinding.h"

namespace pelmora::sim {

RoutedSocket::RoutedSocket(platform::OsSocket s, LoopbackUnits& u, platform::Platform& c, UnservedNotice& n)
    : socket(std::move(s)), units(u), clock(c), notice(n) {}

platform::BindResult RoutedSocket::Bind(platform::Ipv4Endpoint local) {
    const platform::BindResult bound = socket.Bind({LoopbackHost, local.port});
    if (bound == platform::BindResult::Failed) {
        notice.Say("a board's UDP socket cannot be bound to 127.0.0.1", base::LastSocketErrorText());
    }
    return bound;
}

int32_t RoutedSocket::SendWithin(std::span<const uint8_t> bytes, platform::Ipv4Endpoint to,
                                 const platform::Deadline& deadline) {
    LoopbackUnit* unit = units.ByBenchAddress(to.address);
    if (unit == nullptr) return static_cast<int32_t>(bytes.size());  // no unit there: nobody hears it
    return unit->Exchange(socket, bytes, deadline, clock.NowMs());
}

// Replies come from the units' loopback sockets; a delayed one is sent
// when it is due, while the board waits.
platform::Received RoutedSocket::ReceiveWithin(std::span<uint8_t> buffer, const platform::Deadline& deadline) {
    for (;;) {
        const int64_t now = clock.NowMs();
        const int64_t nextDue = units.SendDue(now);
        platform::Received r;
        if (nextDue < 0 || deadline.RemainingUs() <= static_cast<uint64_t>(nextDue - now) * 1000) {
            r = socket.ReceiveWithin(buffer, deadline);
        } else {
            // Wait no longer than until the next held reply is due.
            const platform::Deadline untilDue(clock, platform::Seconds(nextDue - now));
            r = socket.ReceiveWithin(buffer, untilDue);
            if (r.outcome == platform::Received::Outcome::TimedOut) continue;
        }
        if (r.outcome == platform::Received::Outcome::Datagram) {
            if (LoopbackUnit* unit = units.ByEndpoint(r.from)) r.from = {unit->BenchAddress(), r.from.port};
        }
        return r;
    }
}

}  // namespace pelmora::sim
