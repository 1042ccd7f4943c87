// An IoNet board for tests whose datagrams never touch the network: the
// board is the library's own, composed by its factory on a test platform whose UDP socket
// (a ScriptedSocket) hands each request straight to an in-process unit
// processor on a bus of the test's choice, and serves the replies from its
// queue.  Every request is recorded with the clock's time, and a test may
// tamper with what comes back.  Time is a stepping clock: an empty queue
// costs the full reply wait on that clock, no real time.
//
// The rig's own state is reached with `.`, the board with `->`.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ScriptedSocket.h"
#include "src/api/Factory.h"
#include "sim/ionet/UnitBus.h"
#include "sim/ionet/UnitProcessor.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/TestPlatform.h"

namespace pelmora::test {

struct SentDatagram {
    Datagram bytes;
    int64_t atMs;  // clock when it was sent
};

class DirectIoNetBoard {
public:
    static constexpr uint32_t UnitAddress = Arrival::FromTheUnit;

    // `bus` nullptr: no unit at all, nothing ever answers.
    DirectIoNetBoard(int16_t typeCode, sim::UnitBus* bus, uint16_t unitVersion = 0x0100);
    ~DirectIoNetBoard();
    DirectIoNetBoard(const DirectIoNetBoard&) = delete;
    DirectIoNetBoard& operator=(const DirectIoNetBoard&) = delete;

    pelmora::Board* operator->() { return board; }
    pelmora::Board& Board() { return *board; }

    // Called with each reply the unit made, and the queue it goes to
    // (default: appended).  Tests drop, falsify or precede it here.
    std::function<void(Datagram reply, std::deque<Arrival>& queue)> deliver;
    bool failSends = false;

    std::vector<SentDatagram> sent;
    std::vector<Datagram> replies;  // every reply the unit made, before `deliver`
    int sendAttempts = 0;  // sends the board asked of its socket, failed ones included
    SteppingClock clock;
    // The board's socket: its queue of arrivals and its count of receives.
    ScriptedSocket socket{clock};

    sim::UnitProcessor* Unit() { return unit.get(); }
    Datagram LastSent() const { return sent.empty() ? Datagram{} : sent.back().bytes; }

private:
    int32_t Send(std::span<const uint8_t> datagram);

    TestPlatform platform;
    std::unique_ptr<sim::UnitProcessor> unit;
    BoardPtr owner;
    pelmora::Board* board = nullptr;
};

// Bytes from hex text ("0A 30 75").
Datagram Hex(const char* text);
// Hex text of bytes, two digits each, space separated.
std::string HexText(std::span<const uint8_t> bytes);

}  // namespace pelmora::test
