// A unit of the bench served inside the simulated library over real
// loopback UDP, on the caller's thread: no thread of its own, nothing to
// stop at exit.  A request is sent for real from the board's socket to the
// unit's socket, read there, answered by the unit, and the reply sent for
// real back to the board's socket, where the library's transport receives
// it as from any unit.  A reply the unit's faults delay waits here until
// it is due and goes out when the board next looks for a datagram.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "src/platform/Deadline.h"
#include "sim/platform/Mutex.h"
#include "src/platform/OsSocket.h"
#include "sim/platform/ServedUnit.h"

namespace pelmora::sim {

class LoopbackUnit {
public:
    LoopbackUnit(uint32_t benchAddress, ServedUnit& unit);

    uint32_t BenchAddress() const { return benchAddress; }
    // The unit's own loopback endpoint; port 0 until its socket is open.
    platform::Ipv4Endpoint Endpoint() const { return endpoint; }

    // Sends `request` from `board` to the unit and lets the unit answer it.
    // How the board's socket took the request.
    platform::IoResult Exchange(platform::OsSocket& board, std::span<const uint8_t> request,
                                const platform::Deadline& deadline, int64_t nowMs);
    // Sends the delayed replies that are due by `nowMs`; the time the next
    // one is due, or -1 when none waits.
    int64_t SendDue(int64_t nowMs);

private:
    struct Held {
        int64_t dueMs;
        std::vector<uint8_t> reply;
        platform::Ipv4Endpoint to;
    };
    bool Open();

    uint32_t benchAddress;
    ServedUnit& unit;
    Mutex mutex;  // one request at a time through the unit
    platform::OsSocketLayer layer;
    platform::OsSocket socket;
    platform::Ipv4Endpoint endpoint;
    std::vector<Held> held;
};

}  // namespace pelmora::sim
