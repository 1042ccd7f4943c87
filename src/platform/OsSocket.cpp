// The parts of an OS socket that are the same on every system: a socket is
// closed once, by whoever owns it last, and its waits are bounded by the
// caller's deadline.
#include <utility>

#include "platform/OsSocket.h"

namespace pelmora::platform {

OsSocketLayer::OsSocketLayer() : grant(Start()) {}

OsSocketLayer::~OsSocketLayer() {
    if (grant.started) End();
}

OsSocket::~OsSocket() { Close(); }

OsSocket::OsSocket(OsSocket&& other) noexcept : handle(std::exchange(other.handle, InvalidHandle)) {}

OsSocket& OsSocket::operator=(OsSocket&& other) noexcept {
    if (this != &other) {
        Close();
        handle = std::exchange(other.handle, InvalidHandle);
    }
    return *this;
}

int32_t OsSocket::SendWithin(std::span<const uint8_t> bytes, Ipv4Endpoint to, const Deadline& deadline) {
    if (!WaitWritable(deadline.RemainingUs())) return -1;
    return SendTo(bytes, to);
}

Received OsSocket::ReceiveWithin(std::span<uint8_t> buffer, const Deadline& deadline) {
    Received r;
    if (!WaitReadable(deadline.RemainingUs())) return r;  // nothing in time
    const int32_t n = ReceiveFrom(buffer, &r.from);
    if (n < 0) {
        r.outcome = Received::Outcome::Failed;
        return r;
    }
    r.outcome = Received::Outcome::Datagram;
    r.length = static_cast<std::size_t>(n);
    return r;
}

}  // namespace pelmora::platform
