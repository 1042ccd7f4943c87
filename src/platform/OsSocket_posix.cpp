// BSD sockets half of the OS sockets.  There is no socket layer to start:
// it reports version 1.1 and the process's descriptor limit.
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>


#include "platform/OsSocket.h"

namespace pelmora::platform {

namespace {

constexpr uint16_t Version11 = 0x0101;

int Fd(std::uintptr_t handle) { return static_cast<int>(handle); }

sockaddr_in ToSockaddr(Ipv4Endpoint endpoint) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(endpoint.address);
    sa.sin_port = htons(endpoint.port);
    return sa;
}

Ipv4Endpoint FromSockaddr(const sockaddr_in& sa) { return {ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)}; }

timeval Microseconds(uint32_t us) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(us / 1000000);
    tv.tv_usec = static_cast<suseconds_t>(us % 1000000);
    return tv;
}

bool SetTimeout(int fd, int option, uint32_t ms) {
    const timeval tv = Microseconds(ms * 1000u);
    return setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}

// One select on this socket alone, retried when a signal cut it short.
bool Wait(int fd, bool forWriting, uint32_t limitUs) {
    if (fd < 0 || fd >= FD_SETSIZE) return false;
    for (;;) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval tv = Microseconds(limitUs);
        const int n = forWriting ? select(fd + 1, nullptr, &set, nullptr, &tv)
                                 : select(fd + 1, &set, nullptr, nullptr, &tv);
        if (n < 0 && errno == EINTR) continue;
        return n > 0 && FD_ISSET(fd, &set);
    }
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
    const int fd = kind == SocketKind::Udp ? socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)
                                           : socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (fd < 0) return OsSocket();
    return OsSocket(static_cast<std::uintptr_t>(fd));
}

void OsSocket::Close() {
    if (!Valid()) return;
    close(Fd(handle));
    handle = InvalidHandle;
}

BindResult OsSocket::Bind(Ipv4Endpoint local) {
    if (!Valid()) return BindResult::Failed;
    const sockaddr_in sa = ToSockaddr(local);
    if (bind(Fd(handle), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return BindResult::Bound;
    return errno == EADDRINUSE ? BindResult::AddressInUse : BindResult::Failed;
}

Ipv4Endpoint OsSocket::LocalEndpoint() const {
    if (!Valid()) return {};
    sockaddr_in sa{};
    socklen_t length = sizeof sa;
    if (getsockname(Fd(handle), reinterpret_cast<sockaddr*>(&sa), &length) != 0) return {};
    return FromSockaddr(sa);
}

bool OsSocket::SetSendTimeoutMs(uint32_t ms) { return Valid() && SetTimeout(Fd(handle), SO_SNDTIMEO, ms); }
bool OsSocket::SetReceiveTimeoutMs(uint32_t ms) { return Valid() && SetTimeout(Fd(handle), SO_RCVTIMEO, ms); }

bool OsSocket::WaitWritable(uint32_t limitUs) { return Valid() && Wait(Fd(handle), true, limitUs); }
bool OsSocket::WaitReadable(uint32_t limitUs) { return Valid() && Wait(Fd(handle), false, limitUs); }

int32_t OsSocket::SendTo(std::span<const uint8_t> bytes, Ipv4Endpoint to) {
    if (!Valid()) return -1;
    const sockaddr_in sa = ToSockaddr(to);
    const ssize_t n =
        sendto(Fd(handle), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    return n < 0 ? -1 : static_cast<int32_t>(n);
}

int32_t OsSocket::ReceiveFrom(std::span<uint8_t> buffer, Ipv4Endpoint* from) {
    if (!Valid()) return -1;
    sockaddr_in sa{};
    iovec part{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_name = &sa;
    message.msg_namelen = sizeof sa;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    ssize_t n;
    do {
        n = recvmsg(Fd(handle), &message, 0);
    } while (n < 0 && errno == EINTR);
    // A datagram longer than the buffer is a failed receive, as Windows
    // Sockets reports it, not a silently shortened one.
    if (n < 0 || (message.msg_flags & MSG_TRUNC) != 0) return -1;
    if (from != nullptr) *from = FromSockaddr(sa);
    return static_cast<int32_t>(n);
}

}  // namespace pelmora::platform
