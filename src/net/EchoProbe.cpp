// The ICMP echo probe behind SetBoardAttr(0xFFFFFFFF, 4, address).
//
// A raw ICMP socket sees every ICMP packet that reaches the host: other
// processes' echo replies, and on loopback our own request on its way out.
// So the probe reads on, within its 500 ms window, until an echo reply of
// ours from the probed address arrives (0), a destination-unreachable
// message about our request arrives (6), or the window closes (6).
#include <array>
#include <atomic>
#include <memory>

#include "src/net/EchoPacket.h"
#include "src/net/NetUtilities.h"

namespace pelmora::net {

namespace {

constexpr uint32_t ProbeWindowMs = 500;
constexpr std::size_t ReceiveBufferSize = 1024;

// One per process, counted from 0; each echo request takes the next.
std::atomic<uint16_t> probeSequence{0};

// How the socket delivers what arrives: a raw socket every ICMP packet
// with its IPv4 header, the system's echo service only the replies to its
// own requests, as bare ICMP messages under an identifier it chose.
enum class Delivery : uint8_t { Raw, Service };

Verdict Judge(Delivery delivery, std::span<const uint8_t> packet, const platform::IoResult& r, uint32_t address,
              uint16_t identifier) {
    return delivery == Delivery::Raw ? ClassifyPacket(packet, address, identifier)
                                     : ClassifyServiceReply(packet, r.from.address, address, identifier);
}

int32_t AwaitAnswer(platform::DatagramSocket& s, Delivery delivery, const platform::Deadline& window, uint32_t address,
                    uint16_t identifier) {
    std::array<uint8_t, ReceiveBufferSize> packet{};
    while (!window.Expired()) {
        const platform::IoResult r = s.ReceiveWithin(packet, window);
        if (r.status != platform::IoStatus::Done) return ProbeNoAnswer;
        switch (Judge(delivery, std::span<const uint8_t>(packet).first(r.length), r, address, identifier)) {
            case Verdict::EchoReply: return ProbeHostAnswered;
            case Verdict::Unreachable: return ProbeNoAnswer;
            case Verdict::Unrelated: break;
        }
    }
    return ProbeNoAnswer;
}

int32_t ProbeOn(platform::Platform& host, platform::DatagramSocket& s, Delivery delivery, uint32_t address) {
    if (s.SetSendTimeoutMs(ProbeWindowMs) != platform::IoStatus::Done ||
        s.SetReceiveTimeoutMs(ProbeWindowMs) != platform::IoStatus::Done) {
        return ProbeTimeoutFailed;
    }
    // Requests carry the low 16 bits of the process id.
    const auto processIdentifier = static_cast<uint16_t>(host.ProcessId() & 0xFFFF);
    const EchoRequest request = BuildEchoRequest(processIdentifier, probeSequence.fetch_add(1));
    const platform::Deadline sending(host, ProbeWindowMs);
    const platform::IoResult sent = s.SendWithin(request, {address, 0}, sending);
    if (sent.status != platform::IoStatus::Done || sent.length != request.size()) return ProbeSendFailed;
    // The echo service replaced the identifier with its own, known once sent.
    const uint16_t identifier = delivery == Delivery::Raw ? processIdentifier : s.LocalEndpoint().port;
    const platform::Deadline window(host, ProbeWindowMs);
    return AwaitAnswer(s, delivery, window, address, identifier);
}

}  // namespace

int32_t EchoProbe(platform::Platform& host, uint32_t address) {
    platform::SocketLayerUse layer(host);
    if (!layer.Grant().started) return ProbeLayerFailed;
    // The raw socket needs root (Linux) or an administrator (Windows);
    // where it is refused, the system's echo service that any permitted
    // user may use, and only when that is refused too, 3.
    if (std::unique_ptr<platform::DatagramSocket> raw = host.OpenSocket(platform::SocketKind::RawIcmp)) {
        return ProbeOn(host, *raw, Delivery::Raw, address);  // the socket closes before the layer use ends
    }
    std::unique_ptr<platform::DatagramSocket> service = host.OpenSocket(platform::SocketKind::EchoService);
    if (!service) return ProbeSocketFailed;
    return ProbeOn(host, *service, Delivery::Service, address);
}

}  // namespace pelmora::net
