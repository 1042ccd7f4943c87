// A board for tests whose transport reaches nothing: the recording
// transport writes down every step of every command transaction, in
// order, and serves scripted reply bytes, so that the command set's bytes
// and decodings can be checked on any table column.
//
// The log is one token per step:
//   begin            Begin
//   m<k> c<k> g<k>   Select of a module / channel / group (number given)
//   <hh>             Put, two hex digits
//   r<n>             Receive(n)
//   send             Send
//   reset            Reset
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "src/board/Board.h"
#include "src/board/BoardTypes.h"
#include "src/board/Transport.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/TestPlatform.h"

namespace pelmora::test {

class RecordingTransport final : public Transport {
public:
    explicit RecordingTransport(BoardState& boardState) : state(boardState) {}

    // Bytes the next Receive calls store, in order; zeros once used up.
    void QueueReply(std::initializer_list<uint8_t> bytes);
    void QueueReply(const std::vector<uint8_t>& bytes);

    std::string Log() const;            // the whole log, tokens joined by spaces
    std::vector<uint8_t> Sent() const;  // every Put value, in order
    int Transactions() const;           // Begin calls
    void ClearLog() { log.clear(); }

    void Begin() override { log.emplace_back("begin"); }
    void Select(Route what, int16_t& number) override;
    void Put(uint8_t value) override;
    void Receive(int16_t count) override;
    void Send() override;
    uint8_t ReadStatus() override { return status; }
    void Reset() override { log.emplace_back("reset"); }
    uint8_t ReadRegister(int16_t reg) override;
    void WriteRegister(int16_t reg, uint8_t value) override;
    bool UnitRestarted() override { return unitRestarted; }
    void SetUnitTimeout(int32_t timeout) override { unitTimeout = timeout; }
    int16_t UnitVersion() override { return unitVersion; }

    // What the board reads, and the last register access and time-out it made.
    uint8_t status = 0;
    uint8_t registerValue = 0;
    bool unitRestarted = false;
    int16_t unitVersion = 0;
    int16_t lastRegister = 0;
    uint8_t lastValue = 0;
    int32_t unitTimeout = 0;

private:
    BoardState& state;
    std::vector<std::string> log;
    std::vector<uint8_t> sent;
    std::deque<uint8_t> replies;
};

// The clock of a recording board, made before the board.
struct RecordingClock {
    RecordingClock() { platform.UseClock(&clock); }
    SteppingClock clock;
    TestPlatform platform;
};

class RecordingBoard : private RecordingClock, public Board {
public:
    RecordingBoard(int16_t typeCode, int16_t channelTotal, const OpcodeTable& opcodeTable, const SensorCodeTable& codes,
                   int8_t modules = 1);
    // A board with the tables and counts of a listed type code (and the
    // standard boards' command set, whatever the type).
    static RecordingBoard OfType(int16_t typeCode);

    void QueueReply(std::initializer_list<uint8_t> bytes) { recorder.QueueReply(bytes); }
    void QueueReply(const std::vector<uint8_t>& bytes) { recorder.QueueReply(bytes); }
    std::string Log() const { return recorder.Log(); }
    std::vector<uint8_t> Sent() const { return recorder.Sent(); }
    int Transactions() const { return recorder.Transactions(); }
    void ClearLog() { recorder.ClearLog(); }
    RecordingTransport& Recorder() { return recorder; }

    // Direct access to state the command set changes.
    uint16_t& ModeBits() { return state.statusWord; }
    uint32_t& Faults() { return state.faultFlags; }
    SteppingClock& Clock() { return clock; }

private:
    RecordingBoard(const BoardTypeInfo& row);

    RecordingTransport recorder;  // made after the board it records for

public:
    uint8_t& status = recorder.status;  // the status byte the board reads
};

}  // namespace pelmora::test
