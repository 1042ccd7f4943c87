// The ICMP echo probe behind SetBoardAttr(0xFFFFFFFF, 4, address).
//
// A raw ICMP socket sees every ICMP packet that reaches the host: other
// processes' echo replies, and on loopback our own request on its way out.
// So the probe reads on, within its 500 ms window, until an echo reply of
// ours from the probed address arrives (0), a destination-unreachable
// message about our request arrives (6), or the window closes (6).
#include <array>
#include <atomic>
#include <chrono>

#include "net/EchoPacket.h"
#include "net/NetUtilities.h"
#include "platform/ProcessId.h"
#include "platform/Socket.h"

namespace pelmora {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t ProbeWindowMs = 500;
constexpr std::size_t ReceiveBufferSize = 1024;

enum ProbeResult : int32_t {
    HostAnswered = 0,
    LayerFailed = 2,
    SocketFailed = 3,
    TimeoutOptionFailed = 4,
    SendFailed = 5,
    NoAnswer = 6,
};

// One per process, counted from 0; each echo request takes the next.
std::atomic<uint16_t> probeSequence{0};

uint16_t ProcessIdentifier() { return static_cast<uint16_t>(platform::CurrentProcessId() & 0xFFFF); }

int32_t AwaitAnswer(platform::Socket& s, uint32_t address, uint16_t identifier) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ProbeWindowMs);
    std::array<uint8_t, ReceiveBufferSize> packet{};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !s.WaitReadable(static_cast<uint32_t>(left))) return NoAnswer;
        const int32_t n = s.ReceiveFrom(packet);
        if (n < 0) return NoAnswer;
        const auto received = std::span<const uint8_t>(packet).first(static_cast<std::size_t>(n));
        switch (icmp::ClassifyPacket(received, address, identifier)) {
            case icmp::Verdict::EchoReply: return HostAnswered;
            case icmp::Verdict::Unreachable: return NoAnswer;
            case icmp::Verdict::Unrelated: break;
        }
    }
}

int32_t ProbeOn(platform::Socket& s, uint32_t address) {
    if (!s.SetSendTimeoutMs(ProbeWindowMs) || !s.SetReceiveTimeoutMs(ProbeWindowMs)) return TimeoutOptionFailed;
    const uint16_t identifier = ProcessIdentifier();
    const icmp::EchoRequest request = icmp::BuildEchoRequest(identifier, probeSequence.fetch_add(1));
    if (s.SendTo(request, {address, 0}) != static_cast<int32_t>(request.size())) return SendFailed;
    return AwaitAnswer(s, address, identifier);
}

}  // namespace

uint16_t NextProbeSequence() { return probeSequence.load(); }

int32_t EchoProbe(uint32_t address) {
    platform::SocketLayer layer;
    if (!layer.Started()) return LayerFailed;
    platform::Socket s = platform::Socket::Open(platform::SocketKind::RawIcmp);
    if (!s.Valid()) return SocketFailed;
    return ProbeOn(s, address);  // the socket closes before the layer use ends
}

}  // namespace pelmora
