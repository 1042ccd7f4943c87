#include "net/UdpIoNetBoard.h"

namespace pelmora {

UdpIoNetBoard::UdpIoNetBoard(const BoardTypeInfo& type, uint32_t unitAddress, uint32_t localAddress)
    : IoNetBoard(type, unitAddress, localAddress), clock(platform::ActiveClock()) {}

bool UdpIoNetBoard::SendDatagram(std::span<const uint8_t> datagram, uint32_t limitUs) {
    platform::Socket& s = UdpSocket();
    if (!s.WaitWritable(limitUs)) return false;
    return s.SendTo(datagram, UnitEndpoint()) == static_cast<int32_t>(datagram.size());
}

int16_t UdpIoNetBoard::ReceiveDatagram(std::span<uint8_t> buffer, uint32_t limitUs) {
    platform::Socket& s = UdpSocket();
    if (!s.WaitReadable(limitUs)) return 0;
    platform::Ipv4Endpoint from;
    const int32_t n = s.ReceiveFrom(buffer, &from);
    // An empty datagram is no reply either; 0 stays "nothing came".
    if (n <= 0) return -1;
    // Only the unit may answer: anyone else on the network could otherwise
    // feed the board false readings.  The unit may answer from any port.
    if (from.address != UnitEndpoint().address) return -1;
    return static_cast<int16_t>(n);
}

}  // namespace pelmora
