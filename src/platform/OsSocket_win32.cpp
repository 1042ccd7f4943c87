// Windows Sockets half of the OS sockets.  Every start of the layer is one
// WSAStartup asking for version 1.1, ended by its own WSACleanup, so the
// layer stays up while any board or probe still uses it.
#include <winsock2.h>


#include "src/platform/OsSocket.h"

namespace pelmora::platform {

namespace {

SOCKET Raw(std::uintptr_t handle) { return static_cast<SOCKET>(handle); }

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
    tv.tv_sec = static_cast<long>(us / 1000000u);
    tv.tv_usec = static_cast<long>(us % 1000000u);
    return tv;
}

// Windows Sockets takes the socket time-outs as a DWORD of milliseconds.
bool SetTimeout(SOCKET s, int option, uint32_t ms) {
    const DWORD value = ms;
    return setsockopt(s, SOL_SOCKET, option, reinterpret_cast<const char*>(&value), sizeof value) == 0;
}

// One select on this socket alone (the first argument is ignored here).
bool Wait(SOCKET s, bool forWriting, uint32_t limitUs) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tv = Microseconds(limitUs);
    const int n = forWriting ? select(0, nullptr, &set, nullptr, &tv) : select(0, &set, nullptr, nullptr, &tv);
    return n > 0 && FD_ISSET(s, &set);
}

}  // namespace

SocketLayerGrant OsSocketLayer::Start() {
    SocketLayerGrant grant;
    WSADATA data{};
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return grant;
    grant.started = true;
    // wVersion holds the major version in its low byte.
    grant.version = static_cast<uint16_t>(LOBYTE(data.wVersion) << 8 | HIBYTE(data.wVersion));
    grant.maxSockets = data.iMaxSockets;
    return grant;
}

void OsSocketLayer::End() { WSACleanup(); }

OsSocket OsSocket::Open(SocketKind kind) {
    // The echo service is no socket here (OsEchoService_win32.cpp).
    if (kind == SocketKind::EchoService) return OsSocket();
    const SOCKET s = kind == SocketKind::Udp ? socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)
                                             : socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (s == INVALID_SOCKET) return OsSocket();
    return OsSocket(static_cast<std::uintptr_t>(s));
}

void OsSocket::Close() {
    if (!Valid()) return;
    closesocket(Raw(handle));
    handle = InvalidHandle;
}

BindResult OsSocket::Bind(Ipv4Endpoint local) {
    if (!Valid()) return BindResult::Failed;
    const sockaddr_in sa = ToSockaddr(local);
    if (bind(Raw(handle), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return BindResult::Bound;
    return WSAGetLastError() == WSAEADDRINUSE ? BindResult::AddressInUse : BindResult::Failed;
}

Ipv4Endpoint OsSocket::LocalEndpoint() const {
    if (!Valid()) return {};
    sockaddr_in sa{};
    int length = sizeof sa;
    if (getsockname(Raw(handle), reinterpret_cast<sockaddr*>(&sa), &length) != 0) return {};
    return FromSockaddr(sa);
}

bool OsSocket::SetSendTimeoutMs(uint32_t ms) { return Valid() && SetTimeout(Raw(handle), SO_SNDTIMEO, ms); }
bool OsSocket::SetReceiveTimeoutMs(uint32_t ms) { return Valid() && SetTimeout(Raw(handle), SO_RCVTIMEO, ms); }

bool OsSocket::WaitWritable(uint32_t limitUs) { return Valid() && Wait(Raw(handle), true, limitUs); }
bool OsSocket::WaitReadable(uint32_t limitUs) { return Valid() && Wait(Raw(handle), false, limitUs); }

int32_t OsSocket::SendTo(std::span<const uint8_t> bytes, Ipv4Endpoint to) {
    if (!Valid()) return -1;
    const sockaddr_in sa = ToSockaddr(to);
    const int n = sendto(Raw(handle), reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
                         reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    return n == SOCKET_ERROR ? -1 : n;
}

int32_t OsSocket::ReceiveFrom(std::span<uint8_t> buffer, Ipv4Endpoint* from) {
    if (!Valid()) return -1;
    sockaddr_in sa{};
    int length = sizeof sa;
    // A datagram longer than the buffer fails with WSAEMSGSIZE: SOCKET_ERROR.
    const int n = recvfrom(Raw(handle), reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), 0,
                           reinterpret_cast<sockaddr*>(&sa), &length);
    if (n == SOCKET_ERROR) return -1;
    if (from != nullptr) *from = FromSockaddr(sa);
    return n;
}

// A readiness wait and then the call: robust on every Windows Sockets
// implementation, and select has no descriptor limit here.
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
