// The operating system's sockets: IPv4 datagram and raw ICMP sockets, the
// same class over Windows Sockets 1.1 and over BSD sockets.  The OS
// platform hands them to the library as DatagramSockets; the simulated
// IoNet unit, which is not part of the library, uses them directly.
#pragma once

#include <cstdint>
#include <span>

#include "src/platform/DatagramSocket.h"

namespace pelmora::platform {

// One use of the operating system's socket layer: started at construction
// (asking for version 1.1) and, if that succeeded, ended at destruction.
// Systems without such a layer always report a started 1.1 layer.
class OsSocketLayer {
public:
    OsSocketLayer();
    ~OsSocketLayer();
    OsSocketLayer(const OsSocketLayer&) = delete;
    OsSocketLayer& operator=(const OsSocketLayer&) = delete;

    static SocketLayerGrant Start();
    static void End();

    bool Started() const { return grant.started; }

private:
    SocketLayerGrant grant;
};

// An open socket, closed when the object goes.  Needs a started socket
// layer for as long as it is open.
class OsSocket final : public DatagramSocket {
public:
    OsSocket() = default;
    static OsSocket Open(SocketKind kind);  // not Valid() when the system refused
    ~OsSocket() override;
    OsSocket(OsSocket&& other) noexcept;
    OsSocket& operator=(OsSocket&& other) noexcept;
    OsSocket(const OsSocket&) = delete;
    OsSocket& operator=(const OsSocket&) = delete;

    bool Valid() const { return handle != InvalidHandle; }
    void Close();

    IoStatus Bind(Ipv4Endpoint local) override;
    Ipv4Endpoint LocalEndpoint() const override;
    IoStatus SetSendTimeoutMs(uint32_t ms) override;
    IoStatus SetReceiveTimeoutMs(uint32_t ms) override;
    IoResult SendWithin(std::span<const uint8_t> bytes, Ipv4Endpoint to, const Deadline& deadline) override;
    IoResult ReceiveWithin(std::span<uint8_t> buffer, const Deadline& deadline) override;

    // Waits at most `limitUs` microseconds of real time for the socket to
    // become writable / to hold something to read.  False on time-out or
    // error.  Any descriptor number is fine (no select limit).
    bool WaitWritable(uint32_t limitUs);
    bool WaitReadable(uint32_t limitUs);
    // Sends one datagram (blocking): Done with the bytes accepted, or Failed.
    IoResult SendTo(std::span<const uint8_t> bytes, Ipv4Endpoint to);
    // Receives one datagram (blocking): Done with its length and sender, or
    // Failed when the receive failed or the datagram did not fit `buffer`.
    IoResult ReceiveFrom(std::span<uint8_t> buffer);

private:
    static constexpr std::uintptr_t InvalidHandle = ~std::uintptr_t{0};
    static constexpr uint32_t NoTimeoutSet = 0;  // the system's default: a receive waits for ever
    explicit OsSocket(std::uintptr_t h) : handle(h) {}
    // Sets the receive time-out of blocking receives unless it is set so
    // already (a system call saved on every exchange).
    bool UseReceiveTimeoutUs(uint32_t us);

    std::uintptr_t handle = InvalidHandle;
    uint32_t receiveTimeoutUs = NoTimeoutSet;  // as last set on the socket
};

}  // namespace pelmora::platform
