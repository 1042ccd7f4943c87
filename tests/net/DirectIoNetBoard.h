// An IoNet board for tests whose datagrams never touch the network: each
// request goes straight to an in-process unit processor on a bus of the
// test's choice, and the reply waits in a queue that ReceiveDatagram
// serves.  Every request is recorded with the board clock's time, and a
// test may tamper with what comes back.  Time is a stepping clock: an
// empty queue costs the full 0.2 s reply wait on that clock, no real time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "support/SteppingClock.h"
#include "ionet/UnitBus.h"
#include "ionet/UnitProcessor.h"
#include "net/IoNetBoard.h"

namespace pelmora::test {

using Datagram = std::vector<uint8_t>;

struct SentDatagram {
    Datagram bytes;
    int64_t atMs;  // board clock when it was sent
};

class DirectIoNetBoard final : public IoNetBoard {
public:
    // `bus` nullptr: no unit at all, nothing ever answers.
    DirectIoNetBoard(int16_t typeCode, sim::UnitBus* bus, uint16_t unitVersion = 0x0100);

    bool SendDatagram(std::span<const uint8_t> datagram, uint32_t limitUs) override;
    int16_t ReceiveDatagram(std::span<uint8_t> buffer, uint32_t limitUs) override;
    void SleepMs(uint32_t ms) override { clock.SleepMs(ms); }
    double Now() override { return static_cast<double>(clock.NowMs()) * 0.001; }

    // Called with each reply the unit made, and the queue it goes to
    // (default: appended).  Tests drop, falsify or precede it here.
    std::function<void(Datagram reply, std::deque<Datagram>& queue)> deliver;
    bool failSends = false;

    std::vector<SentDatagram> sent;
    std::deque<Datagram> incoming;
    int receives = 0;  // ReceiveDatagram calls
    SteppingClock clock;

    uint32_t& Faults() { return faultFlags; }
    sim::UnitProcessor* Unit() { return unit.get(); }
    Datagram LastSent() const { return sent.empty() ? Datagram{} : sent.back().bytes; }

private:
    std::unique_ptr<sim::UnitProcessor> unit;
};

// Bytes from hex text ("0A 30 75").
Datagram Hex(const char* text);
// Hex text of bytes, two digits each, space separated.
std::string HexText(std::span<const uint8_t> bytes);

}  // namespace pelmora::test
