#include "tests/support/ScriptedSocket.h"

#include <algorithm>

namespace pelmora::test {

namespace {

class PlayingSocket final : public platform::DatagramSocket {
public:
    explicit PlayingSocket(ScriptedSocket& s) : script(s) {}
    platform::IoStatus Bind(platform::Ipv4Endpoint) override { return platform::IoStatus::Done; }
    platform::Ipv4Endpoint LocalEndpoint() const override { return script.local; }
    platform::IoStatus SetSendTimeoutMs(uint32_t ms) override { return Accepted(ms); }
    platform::IoStatus SetReceiveTimeoutMs(uint32_t ms) override { return Accepted(ms); }
    platform::IoResult SendWithin(std::span<const uint8_t> bytes, platform::Ipv4Endpoint,
                                  const platform::Deadline&) override {
        const int32_t n = script.Send(bytes);
        if (n < 0) return platform::IoResult::Of(platform::IoStatus::Failed);
        return platform::IoResult::Of(platform::IoStatus::Done, static_cast<std::size_t>(n));
    }
    platform::IoResult ReceiveWithin(std::span<uint8_t> buffer, const platform::Deadline& deadline) override {
        return script.Receive(buffer, deadline);
    }

private:
    platform::IoStatus Accepted(uint32_t ms) const {
        return !script.acceptTimeout || script.acceptTimeout(ms) ? platform::IoStatus::Done : platform::IoStatus::Failed;
    }
    ScriptedSocket& script;
};

}  // namespace

std::unique_ptr<platform::DatagramSocket> ScriptedSocket::Open() { return std::make_unique<PlayingSocket>(*this); }

int32_t ScriptedSocket::Send(std::span<const uint8_t> bytes) {
    return onSend ? onSend(bytes) : static_cast<int32_t>(bytes.size());
}

platform::IoResult ScriptedSocket::Receive(std::span<uint8_t> buffer, const platform::Deadline& deadline) {
    ++receives;
    platform::IoResult r;
    // The last millisecond that the deadline still takes.
    const int64_t lastMs = deadline.StartMs() + deadline.LimitMs();
    if (incoming.empty() || incoming.front().atMs > lastMs) {
        // The wait runs out: the clock moves past the deadline (if it is
        // not past it already).
        clock.Advance(std::max<int64_t>(lastMs + 1 - clock.Peek(), 0));
        return r;
    }
    Arrival a = std::move(incoming.front());
    incoming.pop_front();
    if (a.atMs > clock.Peek()) clock.Advance(a.atMs - clock.Peek());
    // A datagram larger than the buffer fails the receive, as the
    // operating system's sockets report it.
    if (a.bytes.size() > buffer.size()) {
        r.status = platform::IoStatus::Failed;
        return r;
    }
    std::copy(a.bytes.begin(), a.bytes.end(), buffer.begin());
    r.status = platform::IoStatus::Done;
    r.length = a.bytes.size();
    r.from = {a.from, senderPort};
    return r;
}

}  // namespace pelmora::test
