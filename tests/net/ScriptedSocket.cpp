#include "tests/net/ScriptedSocket.h"

#include <algorithm>

namespace pelmora::test {

namespace {

class PlayingSocket final : public platform::DatagramSocket {
public:
    explicit PlayingSocket(ScriptedSocket& s) : script(s) {}
    platform::BindResult Bind(platform::Ipv4Endpoint) override { return platform::BindResult::Bound; }
    platform::Ipv4Endpoint LocalEndpoint() const override { return script.local; }
    bool SetSendTimeoutMs(uint32_t ms) override { return !script.acceptTimeout || script.acceptTimeout(ms); }
    bool SetReceiveTimeoutMs(uint32_t ms) override { return !script.acceptTimeout || script.acceptTimeout(ms); }
    int32_t SendWithin(std::span<const uint8_t> bytes, platform::Ipv4Endpoint, const platform::Deadline&) override {
        return script.Send(bytes);
    }
    platform::Received ReceiveWithin(std::span<uint8_t> buffer, const platform::Deadline& deadline) override {
        return script.Receive(buffer, deadline);
    }

private:
    ScriptedSocket& script;
};

}  // namespace

std::unique_ptr<platform::DatagramSocket> ScriptedSocket::Open() { return std::make_unique<PlayingSocket>(*this); }

int32_t ScriptedSocket::Send(std::span<const uint8_t> bytes) {
    return onSend ? onSend(bytes) : static_cast<int32_t>(bytes.size());
}

platform::Received ScriptedSocket::Receive(std::span<uint8_t> buffer, const platform::Deadline& deadline) {
    ++receives;
    platform::Received r;
    // The last millisecond that the deadline still takes.
    const int64_t lastMs = static_cast<int64_t>((deadline.Start() + deadline.Limit()) * 1000.0 + 0.5);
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
        r.outcome = platform::Received::Outcome::Failed;
        return r;
    }
    std::copy(a.bytes.begin(), a.bytes.end(), buffer.begin());
    r.outcome = platform::Received::Outcome::Datagram;
    r.length = a.bytes.size();
    r.from = {a.from, senderPort};
    return r;
}

}  // namespace pelmora::test
