#include "src/net/EchoPacket.h"

namespace pelmora::net {

namespace {

constexpr uint8_t TypeEchoReply = 0;
constexpr uint8_t TypeUnreachable = 3;
constexpr uint8_t TypeEchoRequest = 8;
constexpr uint8_t ProtocolIcmp = 1;
constexpr std::size_t MinIpHeader = 20;
constexpr std::size_t IcmpHeader = 8;  // type, code, checksum, identifier, sequence
constexpr std::size_t DataBytes = EchoRequestSize - IcmpHeader;

// Matches the byte order BuildEchoRequest writes; the caller has checked that at + 1 is inside.
uint16_t Le16(std::span<const uint8_t> p, std::size_t at) {
    return static_cast<uint16_t>(p[at] | p[at + 1] << 8);
}

uint16_t Be16(std::span<const uint8_t> p, std::size_t at) {
    return static_cast<uint16_t>(p[at] << 8 | p[at + 1]);
}

uint32_t Be32(std::span<const uint8_t> p, std::size_t at) {
    return static_cast<uint32_t>(p[at]) << 24 | static_cast<uint32_t>(p[at + 1]) << 16 |
           static_cast<uint32_t>(p[at + 2]) << 8 | p[at + 3];
}

// The IPv4 header length, or 0 when `packet` does not start with a whole
// ICMP-carrying IPv4 header followed by at least an ICMP header.
std::size_t IcmpOffset(std::span<const uint8_t> packet) {
    if (packet.size() < MinIpHeader) return 0;
    // The low nibble counts 4-byte words: 0x45 gives 5 x 4 = 20.
    const std::size_t h = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
    if (h < MinIpHeader || packet.size() < h + IcmpHeader || packet[9] != ProtocolIcmp) return 0;
    return h;
}

uint32_t SourceAddress(std::span<const uint8_t> ip) { return Be32(ip, 12); }
uint32_t DestinationAddress(std::span<const uint8_t> ip) { return Be32(ip, 16); }

}  // namespace

uint16_t InternetChecksum(std::span<const uint8_t> bytes) {
    uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) sum += static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    // An odd last byte counts as the high half of a word padded with zero.
    if (i < bytes.size()) sum += static_cast<uint32_t>(bytes[i] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum & 0xFFFF);
}

EchoRequest BuildEchoRequest(uint16_t identifier, uint16_t sequence) {
    EchoRequest r{};
    r[0] = TypeEchoRequest;
    r[1] = 0;
    r[4] = static_cast<uint8_t>(identifier & 0xFF);
    r[5] = static_cast<uint8_t>(identifier >> 8);
    r[6] = static_cast<uint8_t>(sequence & 0xFF);
    r[7] = static_cast<uint8_t>(sequence >> 8);
    for (std::size_t i = 0; i < DataBytes; ++i) r[IcmpHeader + i] = static_cast<uint8_t>(0x41 + i % 16);
    // Bytes 2 and 3 are still zero here, as the sum requires; they are filled in afterwards.
    uint16_t sum = InternetChecksum(r);
    if (sum == 0) sum = 0xFFFF;
    r[2] = static_cast<uint8_t>(sum >> 8);
    r[3] = static_cast<uint8_t>(sum & 0xFF);
    return r;
}

Verdict ClassifyPacket(std::span<const uint8_t> packet, uint32_t probedAddress, uint16_t identifier) {
    const std::size_t h = IcmpOffset(packet);
    if (h == 0) return Verdict::Unrelated;
    const uint8_t type = packet[h];

    if (type == TypeEchoReply) {
        // With a 20-byte IP header the packet must be 60 bytes long.
        const bool ours = packet.size() == h + EchoRequestSize && SourceAddress(packet) == probedAddress &&
                          Le16(packet, h + 4) == identifier;
        return ours ? Verdict::EchoReply : Verdict::Unrelated;
    }
    if (type == TypeUnreachable) {
        // The message quotes the IPv4 header of the datagram it is about and
        // the first 8 bytes behind it: our echo request's ICMP header.
        const std::span<const uint8_t> quoted = packet.subspan(h + IcmpHeader);
        const std::size_t qh = IcmpOffset(quoted);
        if (qh == 0) return Verdict::Unrelated;
        // A router on the way may have sent the message, so the quoted destination is compared,
        // not the outer source.
        const bool ours = DestinationAddress(quoted) == probedAddress && quoted[qh] == TypeEchoRequest &&
                          Le16(quoted, qh + 4) == identifier;
        return ours ? Verdict::Unreachable : Verdict::Unrelated;
    }
    // Our own request seen on loopback has type 8 and ends here.
    return Verdict::Unrelated;
}

Verdict ClassifyServiceReply(std::span<const uint8_t> message, uint32_t sender, uint32_t probedAddress,
                             uint16_t serviceIdentifier) {
    const bool ours = message.size() == EchoRequestSize && message[0] == TypeEchoReply && sender == probedAddress &&
                      Be16(message, 4) == serviceIdentifier;
    return ours ? Verdict::EchoReply : Verdict::Unrelated;
}

}  // namespace pelmora::net
