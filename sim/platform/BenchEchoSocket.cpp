/*
 * Answers ICMP echo requests from memory. SendWithin builds the complete reply packet at once and
 * keeps it in a single slot; ReceiveWithin hands it out once and empties the slot. The caller must
 * therefore send before it receives, and a second send discards a reply that was not fetched. With
 * no reply to hand out, a receive sleeps through the time left on its deadline.
 */
#include "sim/platform/BenchEchoSocket.h"

#include <algorithm>

namespace pelmora::sim {

namespace {

constexpr std::size_t IpHeaderBytes = 20;
constexpr uint8_t IcmpProtocol = 1;
constexpr uint8_t EchoRequestType = 8;
constexpr uint8_t EchoReplyType = 0;
constexpr uint32_t Loopback = 0x7F000001;

// Internet checksum: the one's complement sum of big-endian 16-bit words, an odd last byte
// counting as the high half of a word. Carries are folded back in until none is left: FF FF 00 02
// adds up to 0x10001, folds to 0x0002 and yields 0xFFFD.
uint16_t Checksum(std::span<const uint8_t> bytes) {
    uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) sum += static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    if (bytes.size() % 2 != 0) sum += static_cast<uint32_t>(bytes.back() << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum & 0xFFFF);
}

void PutAddress(std::vector<uint8_t>& p, std::size_t at, uint32_t address) {
    for (std::size_t i = 0; i < 4; ++i) p[at + i] = static_cast<uint8_t>(address >> (24 - 8 * i));
}

// The host's echo reply to `request`: an IPv4 header from `host`, then the
// request with its type turned into a reply and its checksum made anew.
std::vector<uint8_t> EchoReply(std::span<const uint8_t> request, uint32_t host) {
    std::vector<uint8_t> p(IpHeaderBytes + request.size(), 0);
    p[0] = 0x45;  // version 4, five header words
    const auto total = static_cast<uint16_t>(p.size());
    p[2] = static_cast<uint8_t>(total >> 8);
    p[3] = static_cast<uint8_t>(total & 0xFF);
    p[8] = 64;  // time to live
    p[9] = IcmpProtocol;
    PutAddress(p, 12, host);
    PutAddress(p, 16, Loopback);
    // Bytes 10 and 11 are still zero from the vector's construction, as the sum requires, so it is
    // taken before they are filled in.
    const uint16_t headerSum = Checksum(std::span<const uint8_t>(p).first(IpHeaderBytes));
    p[10] = static_cast<uint8_t>(headerSum >> 8);
    p[11] = static_cast<uint8_t>(headerSum & 0xFF);
    std::copy(request.begin(), request.end(), p.begin() + IpHeaderBytes);
    const std::span<uint8_t> icmp = std::span<uint8_t>(p).subspan(IpHeaderBytes);
    icmp[0] = EchoReplyType;
    // The copied request still carries its own checksum, which would spoil the new sum if it were
    // not zeroed first.
    icmp[2] = 0;
    icmp[3] = 0;
    const uint16_t sum = Checksum(icmp);
    icmp[2] = static_cast<uint8_t>(sum >> 8);
    icmp[3] = static_cast<uint8_t>(sum & 0xFF);
    return p;
}

}  // namespace

BenchEchoSocket::BenchEchoSocket(platform::Platform& c, std::function<bool(uint32_t)> a)
    : clock(c), answers(std::move(a)) {}

platform::IoResult BenchEchoSocket::SendWithin(std::span<const uint8_t> bytes, platform::Ipv4Endpoint to,
                                    const platform::Deadline&) {
    pending.clear();
    if (!bytes.empty() && bytes[0] == EchoRequestType && answers(to.address)) {
        pending = EchoReply(bytes, to.address);
        pendingFrom = to.address;
    }
    return platform::IoResult::Of(platform::IoStatus::Done, bytes.size());
}

platform::IoResult BenchEchoSocket::ReceiveWithin(std::span<uint8_t> buffer, const platform::Deadline& deadline) {
    platform::IoResult r;
    if (pending.empty() || pending.size() > buffer.size()) {
        // Nothing comes: the wait takes its whole time, asleep.
        const uint32_t left = deadline.RemainingUs();
        // Rounded up to whole milliseconds so that the wait is not cut short: 1500 us gives 2 ms.
        if (left > 0) clock.SleepMs((left + 999) / 1000);
        return r;
    }
    std::copy(pending.begin(), pending.end(), buffer.begin());
    r.status = platform::IoStatus::Done;
    r.length = pending.size();
    r.from = {pendingFrom, 0};
    pending.clear();
    return r;
}

}  // namespace pelmora::sim
