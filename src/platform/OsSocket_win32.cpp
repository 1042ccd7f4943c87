// Windows Sockets half of the OS sockets.  Every start of the layer is one
// WSAStartup asking for version 1.1, ended by its own WSACleanup, so the
// layer stays up while any board or probe still uses it.
#include "src/platform/OsSocket.h"
#include "src/platform/OsSocketAddress.h"

namespace pelmora::platform {

namespace {

SOCKET Raw(std::uintptr_t handle) { return static_cast<SOCKET>(handle); }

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

IoStatus OsSocket::Bind(Ipv4Endpoint local) {
    if (!Valid()) return IoStatus::Failed;
    const sockaddr_in sa = ToSockaddr(local);
    return bind(Raw(handle), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0 ? IoStatus::Done : IoStatus::Failed;
}

Ipv4Endpoint OsSocket::LocalEndpoint() const {
    if (!Valid()) return {};
    sockaddr_in sa{};
    int length = sizeof sa;
    if (getsockname(Raw(handle), reinterpret_cast<sockaddr*>(&sa), &length) != 0) return {};
    return FromSockaddr(sa);
}

IoStatus OsSocket::SetSendTimeoutMs(uint32_t ms) {
    return Valid() && SetTimeout(Raw(handle), SO_SNDTIMEO, ms) ? IoStatus::Done : IoStatus::Failed;
}
IoStatus OsSocket::SetReceiveTimeoutMs(uint32_t ms) {
    return Valid() && SetTimeout(Raw(handle), SO_RCVTIMEO, ms) ? IoStatus::Done : IoStatus::Failed;
}

bool OsSocket::WaitWritable(uint32_t limitUs) { return Valid() && Wait(Raw(handle), true, limitUs); }
bool OsSocket::WaitReadable(uint32_t limitUs) { return Valid() && Wait(Raw(handle), false, limitUs); }

IoResult OsSocket::SendTo(std::span<const uint8_t> bytes, Ipv4Endpoint to) {
    if (!Valid()) return IoResult::Of(IoStatus::Failed);
    const sockaddr_in sa = ToSockaddr(to);
    const int n = sendto(Raw(handle), reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
                         reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    if (n == SOCKET_ERROR) return IoResult::Of(IoStatus::Failed);
    return IoResult::Of(IoStatus::Done, static_cast<std::size_t>(n));
}

IoResult OsSocket::ReceiveFrom(std::span<uint8_t> buffer) {
    if (!Valid()) return IoResult::Of(IoStatus::Failed);
    sockaddr_in sa{};
    int length = sizeof sa;
    // A datagram longer than the buffer fails with WSAEMSGSIZE: SOCKET_ERROR.
    const int n = recvfrom(Raw(handle), reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), 0,
                           reinterpret_cast<sockaddr*>(&sa), &length);
    if (n == SOCKET_ERROR) return IoResult::Of(IoStatus::Failed);
    IoResult r = IoResult::Of(IoStatus::Done, static_cast<std::size_t>(n));
    r.from = FromSockaddr(sa);
    return r;
}

// A readiness wait and then the call: robust on every Windows Sockets
// implementation, and select has no descriptor limit here.
IoResult OsSocket::SendWithin(std::span<const uint8_t> bytes, Ipv4Endpoint to, const Deadline& deadline) {
    if (!Valid()) return IoResult::Of(IoStatus::Failed);
    if (!WaitWritable(deadline.RemainingUs())) return IoResult::Of(IoStatus::TimedOut);
    return SendTo(bytes, to);
}

IoResult OsSocket::ReceiveWithin(std::span<uint8_t> buffer, const Deadline& deadline) {
    if (!WaitReadable(deadline.RemainingUs())) return IoResult::Of(IoStatus::TimedOut);  // nothing in time
    return ReceiveFrom(buffer);
}

}  // namespace pelmora::platform
