// ICMP echo packets (RFC 792) for the echo probe: the 40-byte request and
// the reading of what a raw ICMP socket receives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pelmora::net {

inline constexpr std::size_t EchoRequestSize = 40;
using EchoRequest = std::array<uint8_t, EchoRequestSize>;

// The Internet checksum (RFC 1071) of `bytes`.
uint16_t InternetChecksum(std::span<const uint8_t> bytes);

// Type 8, code 0, checksum (high byte first; 0 is sent as 0xFFFF),
// identifier and sequence low byte first, then the letters A to P twice.
EchoRequest BuildEchoRequest(uint16_t identifier, uint16_t sequence);

enum class Verdict : uint8_t {
    Unrelated,    // someone else's traffic, or our own request seen on the way out
    EchoReply,    // the probed host answered our request
    Unreachable,  // a destination-unreachable message about our request
};

// Judges one packet as a raw ICMP socket delivers it, IPv4 header first.
// An echo reply counts when it comes from `probedAddress` (host byte
// order), carries `identifier` and is exactly as long as the request
// behind its header.
Verdict ClassifyPacket(std::span<const uint8_t> packet, uint32_t probedAddress, uint16_t identifier);

// Judges one message as the system's echo service delivers it: the bare
// ICMP message from `sender`.  A reply counts when it is an echo reply
// exactly as long as the request, from `probedAddress`, whose identifier,
// high byte first, is `serviceIdentifier` (the one the service chose).
Verdict ClassifyServiceReply(std::span<const uint8_t> message, uint32_t sender, uint32_t probedAddress,
                             uint16_t serviceIdentifier);

}  // namespace pelmora::net
