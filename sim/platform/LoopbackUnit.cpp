/*
 * Plays a unit's side of a UDP conversation on the calling thread. Exchange opens the unit's
 * socket on first use, passes the board's request through it to the unit, and either sends the
 * reply or queues it in held. SendDue empties that queue as replies fall due, so delayed replies
 * go out only if it keeps being called. Both lock the same mutex, which guards the socket and the
 * queue.
 */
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
    // Port 0 lets the system pick a free port, which LocalEndpoint then reports for Exchange to
    // send to.
    if (socket.Bind({LoopbackHost, 0}) != platform::IoStatus::Done) {
        notice.Say("a unit's UDP socket cannot be bound to 127.0.0.1", base::LastSocketErrorText());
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
    if (sent.status != platform::IoStatus::Done) {
        // Loopback that is down still binds, but refuses every datagram; a
        // send that only ran out of time says nothing of that.
        if (sent.status == platform::IoStatus::Failed)
            notice.Say("a request cannot be sent to a unit over 127.0.0.1", base::LastSocketErrorText());
        return sent;
    }
    std::array<uint8_t, 1500> datagram{};
    // From here on the result stays that of the send, so a lost request or a silent unit looks to
    // the board like a datagram nobody answered.
    if (!socket.WaitReadable(RequestArrivalUs)) return sent;
    const platform::IoResult arrival = socket.ReceiveFrom(datagram);
    if (arrival.status != platform::IoStatus::Done) return sent;
    const platform::Ipv4Endpoint from = arrival.from;
    UnitAnswer answer = unit.Answer(std::span<const uint8_t>(datagram).first(arrival.length));
    if (!answer.reply) return sent;
    if (answer.delayMs == 0) {
        socket.SendTo(*answer.reply, from);
    } else {
        // The due time is on the caller's clock, which SendDue must share: 1000 plus a delay of
        // 250 is due at 1250.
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
            // Entries are not sorted by due time, so all are scanned for the earliest: at 100,
            // those due at 90, 130 and 120 send the first and return 120.
            next = next < 0 ? it->dueMs : std::min(next, it->dueMs);
            ++it;
        }
    }
    return next;
}

}  // namespace pelmora::sim
