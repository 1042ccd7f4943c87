// Exports that reach the board's identity, fault and status words, its
// reset and its virtual operations.
#include "src/api/ExportFrame.h"
#include "pelmora.h"

using namespace pelmora;

extern "C" {

// The board's yes or no crosses the C interface as 1 or 0.
int32_t PELMORA_CALL ChkIoNetReset(int32_t index) {
    return WithBoard(index, [](Board& b) { return b.ChkIoNetReset() ? 1 : 0; });
}

// The low 16 bits of the register number count, read as signed: 0x12345 becomes 0x2345 and 0xFFFF
// becomes -1.
uint8_t PELMORA_CALL DiagFunc3(int32_t index, int32_t reg) {
    return WithBoard(index, [&](Board& b) { return b.ReadRegister(Lo16(reg)); });
}

// The register is cut to 16 bits and the value to 8, so a value of 0x1FF reaches the board as
// 0xFF.
void PELMORA_CALL DiagFunc4(int32_t index, int32_t reg, int32_t value) {
    WithBoard(index, [&](Board& b) { b.WriteRegister(Lo16(reg), Lo8(value)); });
}

uint32_t PELMORA_CALL GetBoardAdrs(int32_t index) {
    return WithBoard(index, [](Board& b) { return b.Address(); });
}

uint32_t PELMORA_CALL GetFaultFlags(int32_t index) {
    return WithBoard(index, [](Board& b) { return b.FaultWord(); });
}

void PELMORA_CALL GetGageCal(int32_t index, int32_t channel, double* value, int16_t* word) {
    // Both outputs are needed: with either pointer null the board is not asked and the other
    // variable keeps its value.
    if (value == nullptr || word == nullptr) return;
    WithBoard(index, [&](Board& b) { b.GetGageCal(Lo16(channel), *value, *word); });
}

int32_t PELMORA_CALL GetIoNetVersion(int32_t index) {
    // The braces compile only for a type that widens without loss, so the version keeps its value.
    return WithBoard(index, [](Board& b) { return int32_t{b.GetIoNetVersion()}; });
}

int32_t PELMORA_CALL GetProductID(int32_t index) {
    return WithBoard(index, [](Board& b) { return int32_t{b.GetProductID()}; });
}

int32_t PELMORA_CALL GetStatusFlags(int32_t index) {
    // The low 16 bits are read as signed, so a status with bit 15 set comes back negative: 0x8001
    // gives -32767.
    return WithBoard(index, [](Board& b) { return int32_t{static_cast<int16_t>(b.GetStatusFlags())}; });
}

void PELMORA_CALL ResetBoard(int32_t index) {
    WithBoard(index, [](Board& b) { b.ResetBoard(); });
}

void PELMORA_CALL SetCoefficients(int32_t index, int32_t channel, double c1, double c2, double c3) {
    WithBoard(index, [&](Board& b) { b.SetCoefficients(Lo16(channel), c1, c2, c3); });
}

void PELMORA_CALL SetGageCal(int32_t index, int32_t channel, double value, int32_t word) {
    // The word is narrowed like the channel: 40000 reaches the board as -25536.
    WithBoard(index, [&](Board& b) { b.SetGageCal(Lo16(channel), value, Lo16(word)); });
}

void PELMORA_CALL SetGageSpan(int32_t index, int32_t channel, int32_t span) {
    WithBoard(index, [&](Board& b) { b.SetGageSpan(Lo16(channel), Lo16(span)); });
}

void PELMORA_CALL SetGageTare(int32_t index, int32_t channel) {
    WithBoard(index, [&](Board& b) { b.SetGageTare(Lo16(channel)); });
}

void PELMORA_CALL SetGageZero(int32_t index, int32_t channel) {
    WithBoard(index, [&](Board& b) { b.SetGageZero(Lo16(channel)); });
}

void PELMORA_CALL SetIoNetTimeout(int32_t index, int32_t timeout) {
    // Unlike the channel arguments, the timeout goes on at its full 32 bits.
    WithBoard(index, [&](Board& b) { b.SetIoNetTimeout(timeout); });
}

void PELMORA_CALL SetSensorType(int32_t index, int32_t channel, int32_t sensorType) {
    WithBoard(index, [&](Board& b) { b.SetSensorType(Lo16(channel), Lo16(sensorType)); });
}

}  // extern "C"
