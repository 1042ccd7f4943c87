#include "sim/ionet/LoopbackBinding.h"

#include <atomic>

#include "sim/base/SocketError.h"
#include "src/platform/OsPlatform.h"

namespace pelmora::sim {

namespace {

// Host parts 127.0.0.2 up to 127.255.255.254, skipping .0 and .255 in the
// last octet so that no address looks like a network or broadcast one.
constexpr uint32_t HostSpan = 0x00FFFFFFu;
constexpr int MaxTries = 4096;

std::atomic<uint32_t> callCounter{0};

bool Usable(uint32_t host) {
    const uint32_t last = host & 0xFF;
    return host >= 2 && last != 0 && last != 0xFF;
}

}  // namespace

platform::OsSocket BindFreeLoopback(uint16_t port, uint32_t& address) {
    // Processes spread over the space by their id, and calls within one
    // process step through it, so that first tries rarely meet.
    const uint32_t base = platform::SystemPlatform().ProcessId() * 4099u;
    uint32_t host = (base + callCounter.fetch_add(1) * 7u) % HostSpan;
    for (int tries = 0; tries < MaxTries; ++tries, host = (host + 1) % HostSpan) {
        if (!Usable(host)) continue;
        platform::OsSocket s = platform::OsSocket::Open(platform::SocketKind::Udp);
        if (!s.Valid()) return s;
        if (s.Bind({LoopbackNet | host, port}) == platform::IoStatus::Done) {
            address = LoopbackNet | host;
            return s;
        }
        // An address in use: the next one.  Any other refusal (no such
        // address here) would meet every other address too.
        if (!base::LastSocketErrorWasAddressInUse()) return platform::OsSocket();
    }
    return platform::OsSocket();
}

}  // namespace pelmora::sim
