// The socket seam: IPv4 datagram and raw ICMP sockets, the same interface
// over Windows Sockets 1.1 and over BSD sockets.  The IoNet transport, the
// echo probe and the simulated IoNet unit are written against this alone.
//
// Addresses cross this interface in host byte order (first octet of the
// dotted text in the most significant byte); the halves convert.
#pragma once

#include <cstdint>
#include <span>

namespace pelmora::platform {

struct Ipv4Endpoint {
    uint32_t address = 0;  // host byte order
    uint16_t port = 0;
};

// One use of the operating system's socket layer: started at construction
// (asking for version 1.1) and, if that succeeded, ended at destruction.
// Systems without such a layer always report a started 1.1 layer.
class SocketLayer {
public:
    SocketLayer();
    ~SocketLayer();
    SocketLayer(const SocketLayer&) = delete;
    SocketLayer& operator=(const SocketLayer&) = delete;

    bool Started() const { return started; }
    // Version granted, as major * 256 + minor.
    uint16_t Version() const { return version; }
    // Sockets the layer says one process may hold.
    uint32_t MaxSockets() const { return maxSockets; }

private:
    bool started = false;
    uint16_t version = 0;
    uint32_t maxSockets = 0;
};

enum class SocketKind : uint8_t {
    Udp,      // IPv4 datagram socket, UDP protocol
    RawIcmp,  // IPv4 raw socket, ICMP protocol: received packets start with the IPv4 header
};

enum class BindResult : uint8_t { Bound, AddressInUse, Failed };

// An open socket, closed when the object goes.  Needs a started
// SocketLayer for as long as it is open.
class Socket {
public:
    Socket() = default;
    static Socket Open(SocketKind kind);  // not Valid() when the system refused
    ~Socket();
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool Valid() const { return handle != InvalidHandle; }
    void Close();

    BindResult Bind(Ipv4Endpoint local);
    // The bound local endpoint; address and port 0 when unknown.
    Ipv4Endpoint LocalEndpoint() const;

    // Socket-level send and receive time-outs for blocking calls.
    bool SetSendTimeoutMs(uint32_t ms);
    bool SetReceiveTimeoutMs(uint32_t ms);

    // Waits at most `limitUs` microseconds for the socket to become
    // writable / to hold something to read.  False on time-out or error.
    bool WaitWritable(uint32_t limitUs);
    bool WaitReadable(uint32_t limitUs);

    // Sends one datagram; the bytes accepted, or -1 on failure.
    int32_t SendTo(std::span<const uint8_t> bytes, Ipv4Endpoint to);
    // Receives one datagram (blocking); its length, or -1 when the receive
    // failed or the datagram did not fit into `buffer`.  `from` gets the
    // sender when given.
    int32_t ReceiveFrom(std::span<uint8_t> buffer, Ipv4Endpoint* from = nullptr);

private:
    static constexpr std::uintptr_t InvalidHandle = ~std::uintptr_t{0};
    explicit Socket(std::uintptr_t h) : handle(h) {}
    std::uintptr_t handle = InvalidHandle;
};

}  // namespace pelmora::platform
