// BSD sockets half of the OS sockets.  There is no socket layer to start:
// it reports version 1.1 and the process's descriptor limit.
//
// An exchange with a unit costs what a bare exchange costs: the request is
// sent at once (a datagram socket is practically always writable; only a
// send that would block waits, with poll), and the reply is one blocking
// receive whose time-out is the deadline's remaining time.  Waits use
// poll, which takes any descriptor number: a process may hold thousands.
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "src/platform/OsSocket.h"
#include "src/platform/OsSocketAddress.h"

namespace pelmora::platform {

namespace {

constexpr uint16_t Version11 = 0x0101;

int Fd(std::uintptr_t handle) { return static_cast<int>(handle); }

bool SetTimeoutUs(int fd, int option, uint32_t us) {
    const timeval tv = Microseconds(us);
    return setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}

// One poll on this socket alone, retried when a signal cut it short.
bool Wait(int fd, short events, uint32_t limitUs) {
    if (fd < 0) return false;
    const int limitMs = static_cast<int>((static_cast<uint64_t>(limitUs) + 999) / 1000);  // never shorter
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, limitMs);
        if (n < 0 && errno == EINTR) continue;
        return n > 0 && (p.revents & events) != 0;
    }
}

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS; }

// One datagram into `buffer`; -1 when the receive failed or the datagram
// was longer than the buffer (a failed receive, as Windows Sockets reports
// it, not a silently shortened one).  `error` gets errno on failure.
ssize_t ReceiveOne(int fd, std::span<uint8_t> buffer, int flags, sockaddr_in& from, int& error) {
#if defined(__linux__)
    // Linux tells the whole length of a datagram that did not fit when
    // asked with MSG_TRUNC, in the plain receive call.
    socklen_t length = sizeof from;
    const ssize_t n = recvfrom(fd, buffer.data(), buffer.size(), flags | MSG_TRUNC,
                               reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) {
        error = errno;
        return -1;
    }
    if (static_cast<std::size_t>(n) > buffer.size()) {
        error = EMSGSIZE;
        return -1;
    }
    return n;
#else
    iovec part{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    const ssize_t n = recvmsg(fd, &message, flags);
    if (n < 0) {
        error = errno;
        return -1;
    }
    if ((message.msg_flags & MSG_TRUNC) != 0) {
        error = EMSGSIZE;
        return -1;
    }
    return n;
#endif
}

}  // namespace

SocketLayerGrant OsSocketLayer::Start() {
    SocketLayerGrant grant;
    grant.started = true;
    grant.version = Version11;
    const long open = sysconf(_SC_OPEN_MAX);
    grant.maxSockets = open > 0 ? static_cast<uint32_t>(open) : 0x7FFFu;
    return grant;
}

void OsSocketLayer::End() {}

OsSocket OsSocket::Open(SocketKind kind) {
    int fd = -1;
    switch (kind) {
        case SocketKind::Udp: fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP); break;
        case SocketKind::RawIcmp: fd = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP); break;
        // Linux's ping socket, allowed to the groups of net.ipv4.ping_group_range:
        // the kernel sets the identifier (the socket's port) and the checksum.
        case SocketKind::EchoService: fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP); break;
    }
    if (fd < 0) return OsSocket();
    return OsSocket(static_cast<std::uintptr_t>(fd));
}

void OsSocket::Close() {
    if (!Valid()) return;
    close(Fd(handle));
    handle = InvalidHandle;
}

IoStatus OsSocket::Bind(Ipv4Endpoint local) {
    if (!Valid()) return IoStatus::Failed;
    const sockaddr_in sa = ToSockaddr(local);
    return bind(Fd(handle), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0 ? IoStatus::Done : IoStatus::Failed;
}

Ipv4Endpoint OsSocket::LocalEndpoint() const {
    if (!Valid()) return {};
    sockaddr_in sa{};
    socklen_t length = sizeof sa;
    if (getsockname(Fd(handle), reinterpret_cast<sockaddr*>(&sa), &length) != 0) return {};
    return FromSockaddr(sa);
}

IoStatus OsSocket::SetSendTimeoutMs(uint32_t ms) {
    return Valid() && SetTimeoutUs(Fd(handle), SO_SNDTIMEO, ms * 1000u) ? IoStatus::Done : IoStatus::Failed;
}

IoStatus OsSocket::SetReceiveTimeoutMs(uint32_t ms) {
    if (!Valid() || !SetTimeoutUs(Fd(handle), SO_RCVTIMEO, ms * 1000u)) return IoStatus::Failed;
    receiveTimeoutUs = ms * 1000u;
    return IoStatus::Done;
}

bool OsSocket::UseReceiveTimeoutUs(uint32_t us) {
    if (us == receiveTimeoutUs) return true;
    if (!SetTimeoutUs(Fd(handle), SO_RCVTIMEO, us)) return false;
    receiveTimeoutUs = us;
    return true;
}

bool OsSocket::WaitWritable(uint32_t limitUs) { return Valid() && Wait(Fd(handle), POLLOUT, limitUs); }
bool OsSocket::WaitReadable(uint32_t limitUs) { return Valid() && Wait(Fd(handle), POLLIN, limitUs); }

IoResult OsSocket::SendTo(std::span<const uint8_t> bytes, Ipv4Endpoint to) {
    if (!Valid()) return IoResult::Of(IoStatus::Failed);
    const sockaddr_in sa = ToSockaddr(to);
    ssize_t n;
    do {
        n = sendto(Fd(handle), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? IoResult::Of(IoStatus::Failed) : IoResult::Of(IoStatus::Done, static_cast<std::size_t>(n));
}

IoResult OsSocket::ReceiveFrom(std::span<uint8_t> buffer) {
    if (!Valid()) return IoResult::Of(IoStatus::Failed);
    sockaddr_in sa{};
    int error = 0;
    ssize_t n;
    do {
        n = ReceiveOne(Fd(handle), buffer, 0, sa, error);
    } while (n < 0 && error == EINTR);
    if (n < 0) return IoResult::Of(IoStatus::Failed);
    IoResult r = IoResult::Of(IoStatus::Done, static_cast<std::size_t>(n));
    r.from = FromSockaddr(sa);
    return r;
}

IoResult OsSocket::SendWithin(std::span<const uint8_t> bytes, Ipv4Endpoint to, const Deadline& deadline) {
    if (!Valid()) return IoResult::Of(IoStatus::Failed);
    const sockaddr_in sa = ToSockaddr(to);
    for (;;) {
        const ssize_t n = sendto(Fd(handle), bytes.data(), bytes.size(), MSG_DONTWAIT,
                                 reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
        if (n >= 0) return IoResult::Of(IoStatus::Done, static_cast<std::size_t>(n));
        if (errno == EINTR) continue;
        // Only a send that would block waits, and no longer than the deadline.
        if (!WouldBlock(errno)) return IoResult::Of(IoStatus::Failed);
        if (deadline.Expired() || !WaitWritable(deadline.RemainingUs())) return IoResult::Of(IoStatus::TimedOut);
    }
}

IoResult OsSocket::ReceiveWithin(std::span<uint8_t> buffer, const Deadline& deadline) {
    IoResult r;
    if (!Valid()) {
        r.status = IoStatus::Failed;
        return r;
    }
    for (;;) {
        // A blocking receive that gives up when the deadline's time is
        // left; with none left, a look at what is there already.
        const uint32_t left = deadline.RemainingUs();
        int flags = 0;
        if (left == 0) {
            flags = MSG_DONTWAIT;
        } else if (!UseReceiveTimeoutUs(left)) {
            // No time-out could be set: wait with poll, then take what is there.
            if (!WaitReadable(left)) return r;
            flags = MSG_DONTWAIT;
        }
        sockaddr_in sa{};
        int error = 0;
        const ssize_t n = ReceiveOne(Fd(handle), buffer, flags, sa, error);
        if (n >= 0) {
            r.status = IoStatus::Done;
            r.length = static_cast<std::size_t>(n);
            r.from = FromSockaddr(sa);
            return r;
        }
        if (error == EINTR && !deadline.Expired()) continue;
        r.status = error == EAGAIN || error == EWOULDBLOCK || error == EINTR ? IoStatus::TimedOut : IoStatus::Failed;
        return r;
    }
}

}  // namespace pelmora::platform
