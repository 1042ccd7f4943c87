#include "sim/platform/LoopbackUnit.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "sim/base/SocketError.h"
#include "sim/ionet/LoopbackBinding.h"

namespace pelmora::sim {

namespace {
// Loopback delivery is immediate; this only bounds a lost request.
constexpr uint32_t RequestArrivalUs = 50000;
}  // namespace

LoopbackUnit::LoopbackUnit(uint32_t address, ServedUnit& served, UnservedNotice& unserved)
    : benchAddress(address), unit(served), notice(unserved) {}

bool LoopbackUnit::Open() {
    if (socket.Valid()) return true;
    if (!layer.Started()) return false;
    socket = platform::OsSocket::Open(platform::SocketKind::Udp);
    if (!socket.Valid()) {
        notice.Say("a unit's UDP socket cannot be opened", base::LastSocketErrorText());
        return false;
    }
    if (socket.Bind({LoopbackHost, 0}) != platform::BindResult::Bound) {
        notice.Say("a unit's UDP socket cannot be bound to 127.0.0.1", base::LastSocketErrorText());
        socket.Close();
        return false;
    }
    endpoint = socket.LocalEndpoint();
    return endpoint.port != 0;
}

int32_t LoopbackUnit::Exchange(platform::OsSocket& board, std::span<const uint8_t> request,
                               const platform::Deadline& deadline, int64_t nowMs) {
    std::lock_guard lock(mutex);
    if (!Open()) return static_cast<int32_t>(request.size());  // a unit that cannot listen is silent
    const int32_t sent = board.SendWithin(request, endpoint, deadline);
    if (sent < 0) {
        // Loopback that is down still binds, but refuses every datagram.
        notice.Say("a request cannot be sent to a unit over 127.0.0.1", base::LastSocketErrorText());
        return sent;
    }
    std::array<uint8_t, 1500> datagram{};
    platform::Ipv4Endpoint from;
    if (!socket.WaitReadable(RequestArrivalUs)) return sent;
    const int32_t n = socket.ReceiveFrom(datagram, &from);
    if (n < 0) return sent;
    UnitAnswer answer = unit.Answer(std::span<const uint8_t>(datagram).first(static_cast<std::size_t>(n)));
    if (!answer.reply) return sent;
    if (answer.delayMs == 0) {
        socket.SendTo(*answer.reply, from);
    } else {
        held.push_back({nowMs + answer.delayMs, std::move(*answer.reply), from});
    }
    return sent;
}

int64_t LoopbackUnit::SendDue(int64_t nowMs) {
    std::lock_guard lock(mutex);
    int64_t next = -1;
    for (auto it = held.begin(); it != held.end();) {
        if (it->dueMs <= nowMs) {
            socket.SendTo(it->reply, it->to);
            it = held.erase(it);
        } else {
            next = next < 0 ? it->dueMs : std::min(next, it->dueMs);
            ++it;
        }
    }
    return next;
}

}  // namespace pelmora::sim
