// A socket of the test's making on a stepping clock, for the network board
// and the echo probe alike: the platform hands out sockets that play one
// script.  A send goes to the script's hook; what arrives is a queue of
// datagrams, each there to be read from its time on the clock.  A receive
// whose deadline passes before the next one is due moves the clock past
// the deadline and reports the time-out: waiting for nothing costs the
// whole window on that clock, no real time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "src/platform/DatagramSocket.h"
#include "tests/support/SteppingClock.h"

namespace pelmora::test {

using Datagram = std::vector<uint8_t>;

// A datagram on its way to the socket: from the unit unless said
// otherwise, there to be read from `atMs` on the clock.
struct Arrival {
    static constexpr uint32_t FromTheUnit = 0x7F000002;
    Arrival(Datagram d, uint32_t sender = FromTheUnit, int64_t at = 0) : bytes(std::move(d)), from(sender), atMs(at) {}
    Datagram bytes;
    uint32_t from;
    int64_t atMs;
};

class ScriptedSocket {
public:
    explicit ScriptedSocket(SteppingClock& c) : clock(c) {}
    ScriptedSocket(const ScriptedSocket&) = delete;
    ScriptedSocket& operator=(const ScriptedSocket&) = delete;

    // A socket playing this script, for a platform to hand out; it must
    // not outlive the script.
    std::unique_ptr<platform::DatagramSocket> Open();

    SteppingClock& clock;
    std::deque<Arrival> incoming;
    uint16_t senderPort = 4300;      // the port every arrival comes from
    platform::Ipv4Endpoint local{};  // what LocalEndpoint answers
    int receives = 0;                // receives asked of the sockets
    // What a send does: the bytes taken, or -1.  Unset: every byte is taken.
    std::function<int32_t(std::span<const uint8_t>)> onSend;
    // Whether a socket-level time-out of `ms` is accepted.  Unset: any.
    std::function<bool(uint32_t ms)> acceptTimeout;

    int32_t Send(std::span<const uint8_t> bytes);
    platform::IoResult Receive(std::span<uint8_t> buffer, const platform::Deadline& deadline);
};

}  // namespace pelmora::test
