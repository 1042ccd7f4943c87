// A board kind for tests that has no transport at all: it records every
// step of every command transaction, in order, and serves scripted reply
// bytes, so that the command set's bytes and decodings can be checked on
// any table column.
//
// The log is one token per step:
//   begin            BeginCommand
//   m<k> c<k> g<k>   SelectModule / SelectChannel / SelectGroup (number given)
//   <hh>             PutByte, two hex digits
//   r<n>             ReceiveReply(n)
//   send             SendCommand
//   reset            ResetHardware
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "src/board/BoardTypes.h"
#include "src/board/StdBoard.h"
#include "tests/support/SteppingClock.h"

namespace pelmora::test {

class RecordingBoard : public StdBoard {
public:
    RecordingBoard(int16_t type, int16_t channelTotal, const OpcodeTable& opcodeTable, const SensorCodeTable& codes,
                   int8_t modules = 1);
    // A board with the tables and counts of a listed type code.
    static RecordingBoard OfType(int16_t typeCode);

    // Bytes the next ReceiveReply calls store, in order; zeros once used up.
    void QueueReply(std::initializer_list<uint8_t> bytes);
    void QueueReply(const std::vector<uint8_t>& bytes);

    std::string Log() const;            // the whole log, tokens joined by spaces
    std::vector<uint8_t> Sent() const;  // every PutByte value, in order
    int Transactions() const;           // BeginCommand calls
    void ClearLog() { log.clear(); }

    // Direct access to state the command set changes.
    using Board::Record;
    uint16_t& ModeBits() { return statusWord; }
    uint32_t& Faults() { return faultFlags; }
    SteppingClock& Clock() { return clock; }
    uint8_t status = 0;

    void BeginCommand() override;
    void SendCommand() override;
    void ResetHardware() override;
    uint8_t ReadStatus() override { return status; }
    void ReceiveReply(int16_t count) override;
    void SelectModule(int16_t module) override;
    void SelectChannel(int16_t& channel) override;
    void SelectGroup(int16_t& group) override;
    void PutByte(uint8_t value) override;
    void SleepMs(uint32_t ms) override { clock.SleepMs(ms); }
    double Now() override { return static_cast<double>(clock.NowMs()) * 0.001; }

private:
    std::vector<std::string> log;
    std::vector<uint8_t> sent;
    std::deque<uint8_t> replies;
    SteppingClock clock;
};

}  // namespace pelmora::test
