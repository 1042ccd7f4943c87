// BSD sockets half of the echo service: Linux's ICMP datagram ("ping")
// socket, open to the groups in net.ipv4.ping_group_range.  It is an
// ordinary OS socket of another protocol; the kernel binds it at the first
// send, and its port is the identifier of the requests it sends.
#include <new>

#include "src/platform/OsEchoService.h"
#include "src/platform/OsSocket.h"

namespace pelmora::platform {

std::unique_ptr<DatagramSocket> OpenOsEchoService() {
    OsSocket s = OsSocket::Open(SocketKind::EchoService);
    if (!s.Valid()) return nullptr;
    return std::unique_ptr<DatagramSocket>(new (std::nothrow) OsSocket(std::move(s)));
}

}  // namespace pelmora::platform
