#include "DirectIoNetBoard.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/BoardTypes.h"

namespace pelmora::test {

namespace {

// The board's UDP socket: it binds anywhere and moves every datagram
// through the rig.
class DirectSocket final : public platform::DatagramSocket {
public:
    explicit DirectSocket(DirectIoNetBoard& r) : rig(r) {}
    platform::BindResult Bind(platform::Ipv4Endpoint) override { return platform::BindResult::Bound; }
    platform::Ipv4Endpoint LocalEndpoint() const override { return {0x7F000001, 50000}; }
    bool SetSendTimeoutMs(uint32_t) override { return true; }
    bool SetReceiveTimeoutMs(uint32_t) override { return true; }
    int32_t SendWithin(std::span<const uint8_t> bytes, platform::Ipv4Endpoint, const platform::Deadline&) override {
        return rig.Send(bytes);
    }
    platform::Received ReceiveWithin(std::span<uint8_t> buffer, const platform::Deadline& deadline) override {
        return rig.Receive(buffer, deadline);
    }

private:
    DirectIoNetBoard& rig;
};

}  // namespace

DirectIoNetBoard::DirectIoNetBoard(int16_t typeCode, sim::UnitBus* bus, uint16_t unitVersion) {
    platform.UseClock(&clock);
    platform.socketMaker = [this](platform::SocketKind) -> std::unique_ptr<platform::DatagramSocket> {
        return std::make_unique<DirectSocket>(*this);
    };
    if (bus != nullptr) unit = std::make_unique<sim::UnitProcessor>(*bus, unitVersion);
    owner = AllocateBoard<IoNetBoard>(platform, platform, *FindBoardType(typeCode), UnitAddress, 0u);
    board = static_cast<IoNetBoard*>(owner.get());
}

DirectIoNetBoard::~DirectIoNetBoard() = default;

int32_t DirectIoNetBoard::Send(std::span<const uint8_t> datagram) {
    ++sendAttempts;
    if (failSends) return -1;
    sent.push_back({{datagram.begin(), datagram.end()}, clock.Peek()});
    if (unit) {
        if (std::optional<Datagram> reply = unit->Run(datagram)) {
            replies.push_back(*reply);
            if (deliver) {
                deliver(std::move(*reply), incoming);
            } else {
                incoming.push_back(std::move(*reply));
            }
        }
    }
    return static_cast<int32_t>(datagram.size());
}

platform::Received DirectIoNetBoard::Receive(std::span<uint8_t> buffer, const platform::Deadline& deadline) {
    ++receives;
    platform::Received r;
    // The last millisecond that the deadline still takes.
    const int64_t lastMs = static_cast<int64_t>((deadline.Start() + deadline.Limit()) * 1000.0 + 0.5);
    if (incoming.empty() || incoming.front().atMs > lastMs) {
        // The wait runs out: the clock moves past the deadline.
        clock.Advance(std::max<int64_t>(lastMs + 1 - clock.Peek(), 0));
        return r;
    }
    Arrival a = std::move(incoming.front());
    incoming.pop_front();
    if (a.atMs > clock.Peek()) clock.Advance(a.atMs - clock.Peek());
    if (a.bytes.size() > buffer.size()) {
        r.outcome = platform::Received::Outcome::Failed;
        return r;
    }
    std::copy(a.bytes.begin(), a.bytes.end(), buffer.begin());
    r.outcome = platform::Received::Outcome::Datagram;
    r.length = a.bytes.size();
    r.from = {a.from, 4300};
    return r;
}

Datagram Hex(const char* text) {
    Datagram out;
    const char* p = text;
    while (*p != '\0') {
        char* end = nullptr;
        const unsigned long v = std::strtoul(p, &end, 16);
        if (end == p) break;
        out.push_back(static_cast<uint8_t>(v));
        p = end;
    }
    return out;
}

std::string HexText(std::span<const uint8_t> bytes) {
    std::string out;
    char two[4];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02X", static_cast<unsigned>(b));
        if (!out.empty()) out += ' ';
        out += two;
    }
    return out;
}

}  // namespace pelmora::test
