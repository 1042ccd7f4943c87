#include "src/net/IoNetRequest.h"

namespace pelmora::net {

namespace {
uint8_t Low(uint32_t v) { return static_cast<uint8_t>(v & 0xFF); }
uint8_t High(uint32_t v) { return static_cast<uint8_t>(v >> 8 & 0xFF); }
}  // namespace

// Old bytes stay in the buffer, the sequence slot included, so SetSequence has to run before the
// request is sent.
void IoNetRequest::Open() {
    cursor = SequenceBytes;
    overflowed = false;
    // 30000 is 0x7530, so this stores 0A 30 75 and leaves the cursor at 5.
    Append(std::array<uint8_t, 3>{Preamble, Low(PreambleValue), High(PreambleValue)});
}

// Leaves the cursor and chain alone, so a finished request can be sent again under a new number.
void IoNetRequest::SetSequence(uint16_t sequence) {
    buffer[0] = Low(sequence);
    buffer[1] = High(sequence);
}

void IoNetRequest::AppendWaitPort(uint16_t port, uint8_t mask) {
    Append(std::array<uint8_t, 4>{WaitPort, Low(port), High(port), mask});
}
void IoNetRequest::AppendReadPort(uint16_t port) { Append(std::array<uint8_t, 3>{ReadPort, Low(port), High(port)}); }
void IoNetRequest::AppendWritePort(uint16_t port, uint8_t value) {
    Append(std::array<uint8_t, 4>{WritePort, Low(port), High(port), value});
}
void IoNetRequest::AppendRepeatBegin(uint16_t count) {
    Append(std::array<uint8_t, 3>{RepeatBegin, Low(count), High(count)});
}
void IoNetRequest::AppendRepeatEnd() { Append(std::array<uint8_t, 1>{RepeatEnd}); }
// Bits above the low 24 are dropped: 0x01000005 goes out as 05 00 00.
void IoNetRequest::AppendSetTimeout(uint32_t value24) {
    Append(std::array<uint8_t, 4>{SetTimeout, Low(value24), High(value24), static_cast<uint8_t>(value24 >> 16 & 0xFF)});
}
void IoNetRequest::AppendUnitVersion() { Append(std::array<uint8_t, 1>{UnitVersion}); }
void IoNetRequest::AppendResetCheck() { Append(std::array<uint8_t, 1>{ResetCheck}); }

}  // namespace pelmora::net
