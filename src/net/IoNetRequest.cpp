#include "net/IoNetRequest.h"

namespace pelmora::ionet {

namespace {
uint8_t Low(uint32_t v) { return static_cast<uint8_t>(v & 0xFF); }
uint8_t High(uint32_t v) { return static_cast<uint8_t>(v >> 8 & 0xFF); }
}  // namespace

void IoNetRequest::Open() {
    cursor = SequenceBytes;
    overflowed = false;
    Append({Preamble, Low(PreambleValue), High(PreambleValue)});
}

void IoNetRequest::SetSequence(uint16_t sequence) {
    buffer[0] = Low(sequence);
    buffer[1] = High(sequence);
}

void IoNetRequest::Append(std::initializer_list<uint8_t> bytes) {
    // A sub-command goes in whole or not at all.
    if (overflowed || bytes.size() > buffer.size() - cursor) {
        overflowed = true;
        return;
    }
    for (uint8_t b : bytes) buffer[cursor++] = b;
}

void IoNetRequest::AppendWaitPort(uint16_t port, uint8_t mask) { Append({WaitPort, Low(port), High(port), mask}); }
void IoNetRequest::AppendReadPort(uint16_t port) { Append({ReadPort, Low(port), High(port)}); }
void IoNetRequest::AppendWritePort(uint16_t port, uint8_t value) {
    Append({WritePort, Low(port), High(port), value});
}
void IoNetRequest::AppendRepeatBegin(uint16_t count) { Append({RepeatBegin, Low(count), High(count)}); }
void IoNetRequest::AppendRepeatEnd() { Append({RepeatEnd}); }
void IoNetRequest::AppendSetTimeout(uint32_t value24) {
    Append({SetTimeout, Low(value24), High(value24), static_cast<uint8_t>(value24 >> 16 & 0xFF)});
}
void IoNetRequest::AppendUnitVersion() { Append({UnitVersion}); }
void IoNetRequest::AppendResetCheck() { Append({ResetCheck}); }

}  // namespace pelmora::ionet
