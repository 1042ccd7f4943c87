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

int32_t AwaitAnswer(platform::DatagramSocket& s, const platform::Deadline& window, uint32_t address,
                    uint16_t identifier) {
    std::array<uint8_t, ReceiveBufferSize> packet{};
    while (!window.Expired()) {
        const platform::IoResult r = s.ReceiveWithin(packet, window);
        if (r.status != platform::IoStatus::Done) return ProbeNoAnswer;
        switch (ClassifyPacket(std::span<const uint8_t>(packet).first(r.length), address, identifier)) {
            case Verdict::EchoReply: return ProbeHostAnswered;
            case Verdict::Unreachable: return ProbeNoAnswer;
            case Verdict::Unrelated: break;
        }
    }
    return ProbeNoAnswer;
}

int32_t ProbeOn(platform::Platform& host, platform::DatagramSocket& s, uint32_t address) {
    if (s.SetSendTimeoutMs(ProbeWindowMs) != platform::IoStatus::Done ||
        s.SetReceiveTimeoutMs(ProbeWindowMs) != platform::IoStatus::Done) {
        return ProbeTimeoutFailed;
    }
    // Requests carry the low 16 bits of the process id.
    const auto identifier = static_cast<uint16_t>(host.ProcessId() & 0xFFFF);
    const EchoRequest request = BuildEchoRequest(identifier, probeSequence.fetch_add(1));
    const platform::Deadline sending(host, ProbeWindowMs);
    const platform::IoResult sent = s.SendWithin(request, {address, 0}, sending);
    if (sent.status != platform::IoStatus::Done || sent.length != request.size()) return ProbeSendFailed;
    const platform::Deadline window(host, ProbeWindowMs);
    return AwaitAnswer(s, window, address, identifier);
}

}  // namespace

int32_t EchoProbe(platform::Platform& host, uint32_t address) {
    platform::SocketLayerUse layer(host);
    if (!layer.Grant().started) return ProbeLayerFailed;
    std::unique_ptr<platform::DatagramSocket> s = host.OpenSocket(platform::SocketKind::RawIcmp);
    if (!s) return ProbeSocketFailed;
    return ProbeOn(host, *s, address);  // the socket closes before the layer use ends
}

}  // namespace pelmora::net
