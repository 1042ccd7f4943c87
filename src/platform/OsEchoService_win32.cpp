// Windows half of the echo service: the system's ICMP echo function
// (IcmpSendEcho of iphlpapi), which any user may call.  It sends a request
// and waits for its reply in one call, so this object sends and waits in
// SendWithin and hands the reply, rebuilt as the ICMP echo reply message it
// stood for, to the next ReceiveWithin.  Only a reply whose status is
// IP_SUCCESS is handed on; any other outcome leaves nothing to receive.
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "src/platform/OsEchoService.h"

namespace pelmora::platform {

namespace {

constexpr std::size_t IcmpHeader = 8;  // type, code, checksum, identifier, sequence
constexpr std::size_t MaxData = 64;
constexpr uint8_t TypeEchoReply = 0;

class IcmpEchoService final : public DatagramSocket {
public:
    explicit IcmpEchoService(HANDLE icmp) : handle(icmp) {}
    ~IcmpEchoService() override { IcmpCloseHandle(handle); }
    IcmpEchoService(const IcmpEchoService&) = delete;
    IcmpEchoService& operator=(const IcmpEchoService&) = delete;

    IoStatus Bind(Ipv4Endpoint) override { return IoStatus::Failed; }
    // The identifier of the last request: the system's echo function keeps
    // its own, so the rebuilt reply carries the one the caller sent.
    Ipv4Endpoint LocalEndpoint() const override { return {0, identifier}; }
    IoStatus SetSendTimeoutMs(uint32_t) override { return IoStatus::Done; }
    IoStatus SetReceiveTimeoutMs(uint32_t ms) override {
        waitMs = ms;
        return IoStatus::Done;
    }

    IoResult SendWithin(std::span<const uint8_t> bytes, Ipv4Endpoint to, const Deadline&) override {
        if (bytes.size() < IcmpHeader || bytes.size() - IcmpHeader > MaxData) return IoResult::Of(IoStatus::Failed);
        reply.clear();
        identifier = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
        std::array<uint8_t, MaxData> data{};
        const std::size_t dataSize = bytes.size() - IcmpHeader;
        std::copy(bytes.begin() + IcmpHeader, bytes.end(), data.begin());
        // Room for one reply, its data and an error message, as the function asks.
        std::array<uint8_t, sizeof(ICMP_ECHO_REPLY) + MaxData + 8 + 64> answer{};
        const DWORD replies = IcmpSendEcho(handle, htonl(to.address), data.data(), static_cast<WORD>(dataSize), nullptr,
                                           answer.data(), static_cast<DWORD>(answer.size()), waitMs);
        if (replies > 0) {
            ICMP_ECHO_REPLY echo{};
            std::copy_n(answer.begin(), sizeof echo, reinterpret_cast<uint8_t*>(&echo));
            if (echo.Status == IP_SUCCESS && echo.DataSize <= MaxData) Rebuild(echo, bytes, answer);
        }
        return IoResult::Of(IoStatus::Done, bytes.size());
    }

    IoResult ReceiveWithin(std::span<uint8_t> buffer, const Deadline&) override {
        IoResult r;
        if (reply.empty()) return r;  // nothing answered in time: timed out
        if (reply.size() > buffer.size()) {
            r.status = IoStatus::Failed;
        } else {
            std::copy(reply.begin(), reply.end(), buffer.begin());
            r.status = IoStatus::Done;
            r.length = reply.size();
            r.from = from;
        }
        reply.clear();
        return r;
    }

private:
    // The echo reply message: type 0, the request's identifier (high byte
    // first, as the service's identifier is given) and sequence, and the
    // data that came back.
    template <class Answer>
    void Rebuild(const ICMP_ECHO_REPLY& echo, std::span<const uint8_t> request, const Answer& answer) {
        reply.assign(IcmpHeader, 0);
        reply[0] = TypeEchoReply;
        reply[4] = static_cast<uint8_t>(identifier >> 8);
        reply[5] = static_cast<uint8_t>(identifier & 0xFF);
        reply[6] = request[6];
        reply[7] = request[7];
        const uint8_t* data = static_cast<const uint8_t*>(echo.Data);
        const uint8_t* first = answer.data();
        if (data >= first && data + echo.DataSize <= first + answer.size()) reply.insert(reply.end(), data, data + echo.DataSize);
        from = Ipv4Endpoint{ntohl(echo.Address), 0};
    }

    HANDLE handle;
    DWORD waitMs = 500;
    uint16_t identifier = 0;
    std::vector<uint8_t> reply;
    Ipv4Endpoint from;
};

}  // namespace

std::unique_ptr<DatagramSocket> OpenOsEchoService() {
    const HANDLE icmp = IcmpCreateFile();
    if (icmp == INVALID_HANDLE_VALUE) return nullptr;
    auto* service = new (std::nothrow) IcmpEchoService(icmp);
    if (service == nullptr) IcmpCloseHandle(icmp);
    return std::unique_ptr<DatagramSocket>(service);
}

}  // namespace pelmora::platform
