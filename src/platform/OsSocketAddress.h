// The socket layer's own address and time structures, shared by the two OS
// halves of the sockets and by the address text: BSD sockets and Windows
// Sockets lay them out alike.  Only files of this folder include it.
#pragma once

#if defined(_WIN32)
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/time.h>
#endif

#include <cstdint>

#include "src/platform/DatagramSocket.h"

namespace pelmora::platform {

inline sockaddr_in ToSockaddr(Ipv4Endpoint endpoint) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(endpoint.address);
    sa.sin_port = htons(endpoint.port);
    return sa;
}

inline Ipv4Endpoint FromSockaddr(const sockaddr_in& sa) { return {ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)}; }

inline timeval Microseconds(uint32_t us) {
    timeval tv{};
    tv.tv_sec = static_cast<decltype(tv.tv_sec)>(us / 1000000u);
    tv.tv_usec = static_cast<decltype(tv.tv_usec)>(us % 1000000u);
    return tv;
}

}  // namespace pelmora::platform
