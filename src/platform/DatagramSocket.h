// An IPv4 socket as the network boards and the echo probe use it: UDP
// datagrams to and from a unit, or raw ICMP packets for the probe.  The
// platform hands them out (Platform::OpenSocket); every wait a socket makes
// is bounded by a deadline on the platform's clock, so that a platform of
// simulated time can answer "nothing arrived in time" at once.
//
// Addresses cross this interface in host byte order (first octet of the
// dotted text in the most significant byte).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "src/platform/Deadline.h"

namespace pelmora::platform {

struct Ipv4Endpoint {
    uint32_t address = 0;  // host byte order
    uint16_t port = 0;
};

// What one start of the socket layer granted.
struct SocketLayerGrant {
    bool started = false;
    uint16_t version = 0;     // major * 256 + minor
    uint32_t maxSockets = 0;  // sockets one process may hold
};

enum class SocketKind : uint8_t {
    Udp,      // IPv4 datagram socket, UDP protocol
    RawIcmp,  // IPv4 raw socket, ICMP protocol: received packets start with the IPv4 header
    // The system's echo service for users without the raw-socket privilege
    // (Linux: an ICMP datagram socket; Windows: IcmpSendEcho).  It sends
    // echo requests and hands back only the echo replies to them, as bare
    // ICMP messages (no IPv4 header), each from its sender.  The system
    // picks the identifier of the requests: LocalEndpoint().port, after the
    // first send, is the identifier the replies carry (high byte first).
    EchoService,
};

// How a socket operation ended: the one result of every operation below.
enum class IoStatus : uint8_t {
    Done,      // it happened (a receive: `length` bytes from `from` are in the buffer)
    TimedOut,  // nothing happened before the deadline expired
    Failed,    // the system refused it (a receive: or the datagram did not fit the buffer)
};

struct IoResult {
    IoStatus status = IoStatus::TimedOut;
    std::size_t length = 0;  // bytes sent or received
    Ipv4Endpoint from;       // a receive's sender

    static IoResult Of(IoStatus status, std::size_t length = 0) {
        IoResult r;
        r.status = status;
        r.length = length;
        return r;
    }
};

class DatagramSocket {
public:
    virtual ~DatagramSocket() = default;

    // Done or Failed.
    virtual IoStatus Bind(Ipv4Endpoint local) = 0;
    // The bound local endpoint; address and port 0 when unknown.
    virtual Ipv4Endpoint LocalEndpoint() const = 0;

    // The socket-level time-outs of blocking calls (the probe sets them):
    // Done or Failed.
    virtual IoStatus SetSendTimeoutMs(uint32_t ms) = 0;
    virtual IoStatus SetReceiveTimeoutMs(uint32_t ms) = 0;

    // Sends one datagram to `to`, waiting for the socket to take it until
    // `deadline` expires at the latest: Done with the bytes accepted,
    // TimedOut, or Failed.
    virtual IoResult SendWithin(std::span<const uint8_t> bytes, Ipv4Endpoint to, const Deadline& deadline) = 0;
    // Receives one datagram that is delivered before `deadline` expires.
    virtual IoResult ReceiveWithin(std::span<uint8_t> buffer, const Deadline& deadline) = 0;
};

}  // namespace pelmora::platform
