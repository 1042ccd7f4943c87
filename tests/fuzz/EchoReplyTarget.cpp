// Any packet as one a raw ICMP socket, or the system's echo service,
// delivers after an echo request: it is taken as the reply only when it is
// one, by the rule written out again here from the protocol, not from the
// library.
#include <cstdint>
#include <span>

#include "src/net/EchoPacket.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

constexpr uint32_t Probed = 0xC0A8010A;  // 192.168.1.10
constexpr uint16_t Identifier = 0x1234;

// An IPv4 header of (first byte & 0x0F) * 4 bytes from the probed address,
// then exactly 40 bytes of ICMP: type 0 (echo reply) with our identifier,
// low byte first.
bool IsOurEchoReply(std::span<const uint8_t> p) {
    if (p.empty()) return false;
    const std::size_t header = static_cast<std::size_t>(p[0] & 0x0F) * 4;
    if (header < 20 || p.size() != header + 40) return false;
    const uint32_t source = uint32_t{p[12]} << 24 | uint32_t{p[13]} << 16 | uint32_t{p[14]} << 8 | p[15];
    const uint16_t identifier = static_cast<uint16_t>(p[header + 4] | p[header + 5] << 8);
    return source == Probed && p[header] == 0 && identifier == Identifier;
}

}  // namespace

// The same for the system's echo service (an ICMP datagram socket), which
// hands over the bare ICMP message and its sender: exactly 40 bytes, type 0,
// from the probed host, with the service's identifier high byte first.
bool IsOurServiceReply(std::span<const uint8_t> m, uint32_t sender) {
    return m.size() == 40 && m[0] == 0 && sender == Probed && (m[4] << 8 | m[5]) == Identifier;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> packet(data, size);
    const auto verdict = pelmora::net::ClassifyPacket(packet, Probed, Identifier);
    if (verdict == pelmora::net::Verdict::EchoReply)
        FUZZ_CHECK(IsOurEchoReply(packet), "only a well-formed echo reply from the probed host with our identifier counts");
    // The datagram form: the first byte says whether it came from the
    // probed host.
    if (size > 0) {
        const uint32_t sender = data[0] & 1 ? Probed : Probed + 1;
        const auto message = packet.subspan(1);
        if (pelmora::net::ClassifyServiceReply(message, sender, Probed, Identifier) == pelmora::net::Verdict::EchoReply)
            FUZZ_CHECK(IsOurServiceReply(message, sender), "only our echo service's reply from the probed host counts");
    }
    return 0;
}
