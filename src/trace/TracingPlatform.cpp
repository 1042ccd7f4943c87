/*
 * Wraps a platform so that its sleeps, driver requests and socket traffic leave lines in the trace
 * while the wrapped platform still does the work. The driver wrapper is built once, with the
 * platform wrapper; a socket wrapper is built for each socket the system grants. Statuses, handles
 * and bytes pass through unchanged. Except for a sleep, a line is written after the inner call,
 * because it reports how that call ended.
 */
#include "src/trace/TracingPlatform.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "src/bus/DriverRequestText.h"
#include "src/trace/Trace.h"

namespace pelmora::trace {

namespace {

std::string EndpointText(platform::Ipv4Endpoint e) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", e.address >> 24, e.address >> 16 & 0xFF, e.address >> 8 & 0xFF,
                  e.address & 0xFF, static_cast<unsigned>(e.port));
    return text;
}

const char* StatusText(platform::IoStatus status) {
    switch (status) {
    case platform::IoStatus::Done: return "done";
    case platform::IoStatus::TimedOut: return "timed out";
    case platform::IoStatus::Failed: return "failed";
    }
    return "?";
}

class TracingSocket final : public platform::DatagramSocket {
public:
    explicit TracingSocket(std::unique_ptr<platform::DatagramSocket> s) : inner(std::move(s)) {}

    platform::IoStatus Bind(platform::Ipv4Endpoint local) override {
        const auto status = inner->Bind(local);
        Line("bind", EndpointText(local) + " " + StatusText(status));
        return status;
    }
    platform::Ipv4Endpoint LocalEndpoint() const override { return inner->LocalEndpoint(); }
    platform::IoStatus SetSendTimeoutMs(uint32_t ms) override { return inner->SetSendTimeoutMs(ms); }
    platform::IoStatus SetReceiveTimeoutMs(uint32_t ms) override { return inner->SetReceiveTimeoutMs(ms); }

    platform::IoResult SendWithin(std::span<const uint8_t> bytes, platform::Ipv4Endpoint to,
                                  const platform::Deadline& deadline) override {
        const platform::IoResult sent = inner->SendWithin(bytes, to, deadline);
        std::string text = "to " + EndpointText(to) + ": " + HexBytes(bytes);
        // A datagram taken whole gets no suffix. Otherwise the status and the count follow, so a
        // short send ends in "(done, 3 bytes taken)".
        if (sent.status != platform::IoStatus::Done || sent.length != bytes.size())
            text += std::string(" (") + StatusText(sent.status) + ", " + std::to_string(sent.length) + " bytes taken)";
        Line("send", text);
        return sent;
    }
    platform::IoResult ReceiveWithin(std::span<uint8_t> buffer, const platform::Deadline& deadline) override {
        const platform::IoResult got = inner->ReceiveWithin(buffer, deadline);
        // Only the first got.length bytes belong to this datagram, so the rest of the buffer stays
        // out of the line. Without a datagram the time spent of the deadline is shown instead of a
        // sender.
        if (got.status == platform::IoStatus::Done)
            Line("receive", "from " + EndpointText(got.from) + ": " + HexBytes(buffer.first(got.length)));
        else
            Line("receive", std::string(StatusText(got.status)) + " after " + std::to_string(deadline.ElapsedMs()) +
                                " of " + std::to_string(deadline.LimitMs()) + " ms");
        return got;
    }

private:
    std::unique_ptr<platform::DatagramSocket> inner;
};

}  // namespace

class TracingPlatform::TracingDriver final : public platform::DriverDevice {
public:
    explicit TracingDriver(platform::DriverDevice& d) : inner(d) {}

    bool Open(Handle& handle) override {
        const bool opened = inner.Open(handle);
        Line("driver", opened ? "open -> handle " + std::to_string(handle) : std::string("open refused"));
        return opened;
    }
    void Close(Handle handle) override {
        inner.Close(handle);
        Line("driver", "close handle " + std::to_string(handle));
    }
    bool Control(Handle handle, uint32_t code, std::span<uint8_t> block) override {
        // The block as it went in: the device answers in place.  Blocks are
        // at most a few hundred bytes.
        std::array<uint8_t, 1024> before{};
        // Of a 1500-byte block the first 1024 would be kept for the trace, while the device still
        // gets all of it. The copy has to come before the inner call, which may overwrite the
        // block.
        const std::size_t kept = block.size() < before.size() ? block.size() : before.size();
        std::copy_n(block.begin(), kept, before.begin());
        const bool accepted = inner.Control(handle, code, block);
        Line("request", "handle " + std::to_string(handle) + " " +
                            bus::DescribeDriverRequest(code, std::span<const uint8_t>(before.data(), kept), block,
                                                       accepted));
        return accepted;
    }
    uint32_t BufferAddress(Handle handle, std::span<uint8_t> buffer) override {
        return inner.BufferAddress(handle, buffer);
    }

private:
    platform::DriverDevice& inner;
};

// The platform and its driver are held by reference, so both must outlive this object. The driver
// is fetched once, here.
TracingPlatform::TracingPlatform(platform::Platform& p) : inner(p), driver(std::make_unique<TracingDriver>(p.Driver())) {}

// Defined here because deleting the driver wrapper needs its full type, which the header only
// declares.
TracingPlatform::~TracingPlatform() = default;

void TracingPlatform::SleepMs(uint32_t ms) {
    // Written before the wait, so the line's time is the start of the sleep.
    Line("sleep", std::to_string(ms) + " ms");
    inner.SleepMs(ms);
}

platform::DriverDevice& TracingPlatform::Driver() { return *driver; }

std::unique_ptr<platform::DatagramSocket> TracingPlatform::OpenSocket(platform::SocketKind kind) {
    auto socket = inner.OpenSocket(kind);
    const char* name = kind == platform::SocketKind::Udp ? "UDP" : "raw ICMP";
    // A refusal goes back as null, not as a wrapper around nothing, so the caller's null test
    // still works.
    if (socket == nullptr) {
        Line("socket", std::string(name) + " refused by the system");
        return nullptr;
    }
    Line("socket", std::string(name) + " opened");
    return std::make_unique<TracingSocket>(std::move(socket));
}

}  // namespace pelmora::trace
