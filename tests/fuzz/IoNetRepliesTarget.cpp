// Any traffic from a network unit, against every export that talks to a
// 430 or 431.  The input is a script: each export call takes a byte (which
// call) and a few argument bytes, and each receive the board makes takes a
// byte saying what arrives (nothing, a matching reply, a late reply, one of
// the wrong length, from a foreign host, a failed receive) and the reply's
// data.  Everything runs on the test platform's stepping clock, so no real
// time passes.
//
// Beyond the sanitizers the target checks the transport's promises:
//  - every try waits at most 200 ms for its send and 200 ms per datagram
//    for its reply;
//  - at most three tries carry one transaction;
//  - once the unit has failed a transaction (three tries, or a send the
//    socket refused) no datagram goes out until a reset clears the fault;
//  - the fault word holds only the bits a network board can raise;
//  - no byte of a datagram with a wrong sender, length or sequence number
//    ever reaches a result (those datagrams carry 0xEE in every data byte,
//    which no matching reply carries).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "pelmora.h"
#include "src/api/Library.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/TestPlatform.h"

namespace {

using namespace pelmora;

constexpr uint32_t Unit = 0x7F000002;      // 127.0.0.2
constexpr uint32_t Foreign = 0x7F000009;   // another host
constexpr uint8_t Poison = 0xEE;
constexpr int64_t TryWindowMs = 200;

// The input, read from the front; past its end every read is 0.
struct Script {
    std::span<const uint8_t> bytes;
    std::size_t at = 0;
    uint8_t Byte() { return at < bytes.size() ? bytes[at++] : 0; }
    bool Done() const { return at >= bytes.size(); }
};

// What a request chain asks the unit to read back: one byte per read of a
// port (repeated as its repeat block says), two for the unit's version, one
// for its reset check.
std::size_t ExpectedReplyBytes(std::span<const uint8_t> request) {
    std::size_t at = 2, total = 0, repeat = 1;
    while (at < request.size()) {
        const uint8_t code = request[at++];
        switch (code) {
        case 0x01: at += 3; break;
        case 0x02: at += 2; total += repeat; break;
        case 0x03:
            repeat = at + 1 < request.size() ? static_cast<std::size_t>(request[at] | request[at + 1] << 8) : 1;
            at += 2;
            break;
        case 0x04: at += 3; break;
        case 0x05: repeat = 1; break;
        case 0x06: at += 3; break;
        case 0x07: total += 2; break;
        case 0x09: total += 1; break;
        case 0x0A: at += 2; break;
        default: return total;
        }
    }
    return total;
}

// The reset of a module writes 0 to its control port: the only request
// that may follow a failed transaction.
bool IsReset(std::span<const uint8_t> request) {
    return request.size() >= 9 && request[5] == 0x04 && request[8] == 0x00 && (request[6] & 1) == 1;
}

class UnitOnTheWire {
public:
    explicit UnitOnTheWire(test::SteppingClock& c) : clock(c) {}

    void Reset(std::span<const uint8_t> input) {
        script = Script{input};
        failedTransaction = false;
        unansweredTries = 0;
        lastBody.clear();
        expected = 0;
        events = 0;
    }

    platform::IoResult Send(std::span<const uint8_t> bytes, const platform::Deadline& deadline) {
        FUZZ_CHECK(deadline.LimitMs() == TryWindowMs,
                   "a send waits at most 200 ms for the socket");
        FUZZ_CHECK(bytes.size() >= 5, "a request holds its sequence number and preamble");
        ++events;
        const std::vector<uint8_t> body(bytes.begin() + 2, bytes.end());
        if (failedTransaction || unansweredTries >= 3) {
            // The unit failed the last transaction: the board holds NetFault
            // and only a reset may go out.
            FUZZ_CHECK(IsReset(bytes), "after a failed transaction only a reset goes out");
            failedTransaction = false;
            unansweredTries = 0;
        } else if (body != lastBody) {
            unansweredTries = 0;
        }
        lastBody = body;
        sequence = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
        expected = ExpectedReplyBytes(bytes);
        const uint8_t fate = script.Byte();
        if (fate == 0xFF) {
            failedTransaction = true;  // the socket refuses: no retry
            return platform::IoResult::Of(platform::IoStatus::Failed);
        }
        ++unansweredTries;
        // Requests without reads are sent once, with no reply awaited.
        if (expected == 0) unansweredTries = 0;
        return platform::IoResult::Of(platform::IoStatus::Done, bytes.size());
    }

    platform::IoResult Receive(std::span<uint8_t> buffer, const platform::Deadline& deadline) {
        FUZZ_CHECK(deadline.LimitMs() == TryWindowMs,
                   "a reply is awaited at most 200 ms after the last datagram");
        platform::IoResult r;
        ++events;
        const uint8_t fate = script.Byte();
        std::vector<uint8_t> datagram;
        uint32_t from = Unit;
        bool matching = false;
        switch (fate % 8) {
        case 0:
        case 1:  // nothing in time: the wait runs out
            clock.Advance(std::max<int64_t>(deadline.StartMs() + TryWindowMs + 1 - clock.Peek(), 0));
            return r;
        case 2:
        case 3:  // the reply
            datagram = Reply(sequence, expected, false);
            matching = true;
            break;
        case 4:  // a late reply to an earlier try
            datagram = Reply(static_cast<uint16_t>(sequence - 1 - script.Byte() % 4), expected, true);
            break;
        case 5:  // a reply of the wrong length
            datagram = Reply(sequence, expected + 1 + script.Byte() % 3, true);
            if (expected > 0 && script.Byte() % 2) datagram = Reply(sequence, expected - 1, true);
            break;
        case 6:  // the right reply from another host
            datagram = Reply(sequence, expected, true);
            from = Foreign;
            break;
        case 7:  // the receive fails
            clock.Advance(1);
            r.status = platform::IoStatus::Failed;
            return r;
        }
        // A datagram that would come after the window closes is not seen:
        // the wait runs out first.
        const int64_t windowEnd = deadline.StartMs() + TryWindowMs;
        const int64_t arrival = clock.Peek() + script.Byte() % TryWindowMs;
        if (arrival > windowEnd) {
            clock.Advance(windowEnd + 1 - clock.Peek());
            return r;
        }
        clock.Advance(arrival - clock.Peek());
        if (datagram.size() > buffer.size()) {
            r.status = platform::IoStatus::Failed;
            return r;
        }
        std::memcpy(buffer.data(), datagram.data(), datagram.size());
        r.status = platform::IoStatus::Done;
        r.length = datagram.size();
        r.from = {from, 4300};
        if (matching) unansweredTries = 0;
        return r;
    }

private:
    std::vector<uint8_t> Reply(uint16_t seq, std::size_t dataBytes, bool poisoned) {
        std::vector<uint8_t> d{static_cast<uint8_t>(seq), static_cast<uint8_t>(seq >> 8)};
        for (std::size_t i = 0; i < dataBytes; ++i) {
            uint8_t b = poisoned ? Poison : script.Byte();
            if (!poisoned && b == Poison) b = 0xED;
            d.push_back(b);
        }
        return d;
    }

    test::SteppingClock& clock;
    Script script;
    uint16_t sequence = 0;
    std::size_t expected = 0;
    bool failedTransaction = false;
    int unansweredTries = 0;
    std::vector<uint8_t> lastBody;

public:
    int events = 0;  // sends and receives, for the bound of a reset
};

class WireSocket final : public platform::DatagramSocket {
public:
    explicit WireSocket(UnitOnTheWire& u) : unit(u) {}
    platform::IoStatus Bind(platform::Ipv4Endpoint) override { return platform::IoStatus::Done; }
    platform::Ipv4Endpoint LocalEndpoint() const override { return {0x7F000001, 50000}; }
    platform::IoStatus SetSendTimeoutMs(uint32_t) override { return platform::IoStatus::Done; }
    platform::IoStatus SetReceiveTimeoutMs(uint32_t) override { return platform::IoStatus::Done; }
    platform::IoResult SendWithin(std::span<const uint8_t> bytes, platform::Ipv4Endpoint, const platform::Deadline& d) override {
        return unit.Send(bytes, d);
    }
    platform::IoResult ReceiveWithin(std::span<uint8_t> buffer, const platform::Deadline& d) override {
        return unit.Receive(buffer, d);
    }

private:
    UnitOnTheWire& unit;
};

struct Rig {
    Rig() : unit(clock) {
        platform.UseClock(&clock);
        platform.socketMaker = [this](platform::SocketKind) { return std::make_unique<WireSocket>(unit); };
        LibraryLoad(platform);
    }
    test::SteppingClock clock{0, 1};
    test::TestPlatform platform;
    UnitOnTheWire unit;
};

Rig& TheRig() {
    static Rig* rig = new Rig;  // lives as long as the process: the library stays loaded
    return *rig;
}

bool HasPoison(std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes)
        if (b == Poison) return true;
    return false;
}

void CheckFaults(int32_t index) {
    const uint32_t allowed = PELMORA_REPLY_FAULT | PELMORA_COMMAND_FAULT | PELMORA_RESET_FAULT | PELMORA_NET_FAULT;
    FUZZ_CHECK((GetFaultFlags(index) & ~allowed) == 0, "a network board raises only reply, command, reset and net faults");
}

void CheckValue(double v) {
    // A raw count of EE EE read as a standard sensor type 2 value.
    FUZZ_CHECK(v != static_cast<int16_t>(0xEEEE) * 0.0005, "no result comes from a refused datagram");
}

void Call(Script& s, int32_t slot) {
    const uint8_t which = s.Byte();
    const int32_t channel = s.Byte() % 20 - 2;
    switch (which % 16) {
    case 0: CheckValue(GetSensorData(slot, channel)); break;
    case 1: {
        double values[32];
        GetAllSensors(slot, values);
        break;
    }
    case 2: FUZZ_CHECK(static_cast<uint16_t>(DiagFunc2(slot, channel)) != 0xEEEE, "no raw count from a refused datagram"); break;
    case 3: {
        int16_t counts[32];
        DiagFunc1(slot, counts);
        for (int16_t c : counts) FUZZ_CHECK(static_cast<uint16_t>(c) != 0xEEEE, "no raw count from a refused datagram");
        break;
    }
    case 4: {
        uint8_t buffer[64];
        std::memset(buffer, 0, sizeof buffer);
        const int32_t length = s.Byte() % 8;
        Diagnostic(slot, channel, s.Byte(), s.Byte(), length, buffer);
        FUZZ_CHECK(!HasPoison(std::span<const uint8_t>(buffer, static_cast<std::size_t>(length))),
                   "no reply byte from a refused datagram");
        break;
    }
    case 5: (void)GetAmbientTemp(slot, s.Byte() % 4); break;
    case 6: FUZZ_CHECK(static_cast<uint16_t>(GetFWVersion(slot)) != 0xEEEE, "no version from a refused datagram"); break;
    case 7: (void)ChkIoNetReset(slot); break;
    case 8: FUZZ_CHECK(static_cast<uint16_t>(GetIoNetVersion(slot)) != 0xEEEE, "no unit version from a refused datagram"); break;
    case 9: SetIoNetTimeout(slot, s.Byte() * 100); break;
    case 10: {
        // Two attempts, each with its 1 s wait for the end of the reset and
        // its status reads, and the 1 s pause between them; every datagram
        // waited for costs at most its 200 ms window.
        Rig& rig = TheRig();
        const int64_t before = rig.clock.Peek();
        const int eventsBefore = rig.unit.events;
        ResetBoard(slot);
        const int64_t bound = 2 * 1000 + 1000 + 1000 + (TryWindowMs + 1) * (rig.unit.events - eventsBefore + 2);
        FUZZ_CHECK(rig.clock.Peek() - before <= bound, "a reset ends within its documented waits");
        break;
    }
    case 11: SetFilter(slot, channel, s.Byte()); break;
    case 12: SetSensorType(slot, channel, s.Byte() % 44); break;
    case 13: FUZZ_CHECK(DiagFunc3(slot, 0x2B0 + s.Byte() % 8) != Poison, "no register byte from a refused datagram"); break;
    case 14: DiagFunc4(slot, 0x2B0 + s.Byte() % 8, s.Byte()); break;
    case 15: (void)GetStatusFlags(slot); break;
    }
    CheckFaults(slot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte: the type (bit 0) and how many bytes of calls follow;
    // the unit's script is the rest.
    const std::size_t callBytes = std::min<std::size_t>(size - 1, 1 + std::size_t{data[0]} / 2 % 32 * 4);
    Rig& rig = TheRig();
    rig.unit.Reset(std::span<const uint8_t>(data + 1 + callBytes, size - 1 - callBytes));
    Script calls{std::span<const uint8_t>(data + 1, callBytes)};
    const int32_t type = (data[0] & 1) ? 431 : 430;
    if (SetBoardAttr(0, type, Unit) != 1) return 0;
    while (!calls.Done()) Call(calls, 0);
    SetBoardAttr(0, 0, 0);
    return 0;
}
