#include "sim/platform/LoopbackUnit.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace pelmora::sim {

namespace {
constexpr uint32_t Loopback = 0x7F000001;
// Loopback delivery is immediate; this only bounds a lost request.
constexpr uint32_t RequestArrivalUs = 50000;
}  // namespace

LoopbackUnit::LoopbackUnit(uint32_t address, ServedUnit& served) : benchAddress(address), unit(served) {}

bool LoopbackUnit::Open() {
    if (socket.Valid()) return true;
    if (!layer.Started()) return false;
    socket = platform::OsSocket::Open(platform::SocketKind::Udp);
    if (socket.Bind({Loopback, 0}) != platform::IoStatus::Done) {
        socket.Close();
        return false;
    }
    endpoint = socket.LocalEndpoint();
    return endpoint.port != 0;
}

platform::IoResult LoopbackUnit::Exchange(platform::OsSocket& board, std::span<const uint8_t> request,
                               const platform::Deadline& deadline, int64_t nowMs) {
    std::lock_guard lock(mutex);
    if (!Open()) return platform::IoResult::Of(platform::IoStatus::Done, request.size());  // a unit that cannot listen is silent
    const platform::IoResult sent = board.SendWithin(request, endpoint, deadline);
    if (sent.status != platform::IoStatus::Done) return sent;
    std::array<uint8_t, 1500> datagram{};
    if (!socket.WaitReadable(RequestArrivalUs)) return sent;
    const platform::IoResult arrival = socket.ReceiveFrom(datagram);
    if (arrival.status != platform::IoStatus::Done) return sent;
    const platform::Ipv4Endpoint from = arrival.from;
    ReplyFate fate;
    auto reply = unit.Answer(std::span<const uint8_t>(datagram).first(arrival.length), fate);
    if (!reply || fate.dropped) return sent;
    if (fate.delayMs == 0) {
        socket.SendTo(*reply, from);
    } else {
        held.push_back({nowMs + fate.delayMs, std::move(*reply), from});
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
