// Exports of the common command set and the conversion test.
#include <span>

#include "src/api/ExportFrame.h"
#include "src/convert/SensorTypeTable.h"
#include "pelmora.h"

using namespace pelmora;

namespace {
std::size_t ChannelsOf(const Board& b) { return static_cast<std::size_t>(b.ChannelCount()); }
}  // namespace

extern "C" {

double PELMORA_CALL Calibrate(int32_t index, int32_t channel, int32_t mode, double value) {
    return WithBoard(index, [&](Board& b) { return b.Calibrate(Lo16(channel), Lo8(mode), value); });
}

// Starts on a cache line, so that the plain path (eight instructions) is
// fetched in one piece: applications call it for every conversion they
// make (bench/diagfunc0_shared measures it).
[[gnu::aligned(64)]] double PELMORA_CALL DiagFunc0(int32_t /*index: not used*/, int32_t sensorType, int32_t raw) {
    return ConvertToUnits(Lo16(sensorType), Lo16(raw));
}

void PELMORA_CALL DiagFunc1(int32_t index, int16_t* values) {
    if (values == nullptr) return;
    WithBoard(index, [&](Board& b) { b.ReadAllRaw(std::span<int16_t>(values, ChannelsOf(b))); });
}

int16_t PELMORA_CALL DiagFunc2(int32_t index, int32_t channel) {
    return WithBoard(index, [&](Board& b) { return b.ReadRawChannel(Lo16(channel)); });
}

void PELMORA_CALL Diagnostic(int32_t index, int32_t channel, int32_t byte1, int32_t byte2, int32_t replyLength,
                             uint8_t* buffer) {
    WithBoard(index, [&](Board& b) {
        // Without a buffer the command still goes out, but nothing is copied.
        const auto n = static_cast<std::size_t>(buffer == nullptr ? 0 : Lo8(replyLength) & 0x7F);
        b.Diagnostic(Lo16(channel), Lo8(byte1), Lo8(byte2), replyLength, std::span<uint8_t>(buffer, n));
    });
}

void PELMORA_CALL GetAllSensors(int32_t index, double* values) {
    if (values == nullptr) return;
    WithBoard(index, [&](Board& b) { b.GetAllSensors(std::span<double>(values, ChannelsOf(b))); });
}

double PELMORA_CALL GetAmbientTemp(int32_t index, int32_t group) {
    return WithBoard(index, [&](Board& b) { return b.GetAmbientTemp(Lo16(group)); });
}

int32_t PELMORA_CALL GetFWVersion(int32_t index) {
    return WithBoard(index, [](Board& b) { return int32_t{b.GetFWVersion()}; });
}

double PELMORA_CALL GetSensorData(int32_t index, int32_t channel) {
    return WithBoard(index, [&](Board& b) { return b.GetSensorData(Lo16(channel)); });
}

void PELMORA_CALL SetFailMode(int32_t index, int32_t channel, int32_t failOn) {
    WithBoard(index, [&](Board& b) { b.SetFailMode(Lo16(channel), Flag(failOn)); });
}

void PELMORA_CALL SetFilter(int32_t index, int32_t channel, int32_t filter) {
    WithBoard(index, [&](Board& b) { b.SetFilter(Lo16(channel), Lo8(filter)); });
}

void PELMORA_CALL SetHiSpeedMode(int32_t index) {
    WithBoard(index, [](Board& b) { b.SetHiSpeedMode(); });
}

void PELMORA_CALL SetLoPwrStandby(int32_t index, int32_t on) {
    WithBoard(index, [&](Board& b) { b.SetLoPwrStandby(Flag(on)); });
}

void PELMORA_CALL SetReject50Hz(int32_t index) {
    WithBoard(index, [](Board& b) { b.SetReject50Hz(); });
}

}  // extern "C"
