// The 34 exported functions, in the order of pelmora.h.  Each finds the
// slot's board (ExportFrame.h), converts the 32-bit arguments and runs one
// board operation; none lets an exception out.
#include <span>

#include "src/api/ExportFrame.h"
#include "src/api/Factory.h"
#include "src/convert/SensorTypeTable.h"
#include "src/net/NetUtilities.h"
#include "pelmora.h"

using namespace pelmora;

namespace {
constexpr int32_t ProbeType = 4;
std::size_t ChannelsOf(const Board& b) { return static_cast<std::size_t>(b.ChannelCount()); }
}  // namespace

extern "C" {

double PELMORA_CALL Calibrate(int32_t index, int32_t channel, int32_t mode, double value) noexcept {
    return WithBoard(index, [&](Board& b) { return b.Calibrate(Lo16(channel), Lo8(mode), value); });
}

int32_t PELMORA_CALL ChkIoNetReset(int32_t index) noexcept {
    return WithBoard(index, [](Board& b) { return b.ChkIoNetReset() ? 1 : 0; });
}

// Starts on a cache line, so that the plain path (eight instructions) is
// fetched in one piece: applications call it for every conversion they
// make (benchmarks/diagfunc0_shared measures it).
[[gnu::aligned(64)]] double PELMORA_CALL DiagFunc0(int32_t /*index: not used*/, int32_t sensorType,
                                                   int32_t raw) noexcept {
    return ConvertToUnits(Lo16(sensorType), Lo16(raw));
}

void PELMORA_CALL DiagFunc1(int32_t index, int16_t* values) noexcept {
    if (values == nullptr) return;
    WithBoard(index, [&](Board& b) { b.ReadAllRaw(std::span<int16_t>(values, ChannelsOf(b))); });
}

int16_t PELMORA_CALL DiagFunc2(int32_t index, int32_t channel) noexcept {
    return WithBoard(index, [&](Board& b) { return b.ReadRawChannel(Lo16(channel)); });
}

uint8_t PELMORA_CALL DiagFunc3(int32_t index, int32_t reg) noexcept {
    return WithBoard(index, [&](Board& b) { return b.ReadRegister(Lo16(reg)); });
}

void PELMORA_CALL DiagFunc4(int32_t index, int32_t reg, int32_t value) noexcept {
    WithBoard(index, [&](Board& b) { b.WriteRegister(Lo16(reg), Lo8(value)); });
}

void PELMORA_CALL Diagnostic(int32_t index, int32_t channel, int32_t byte1, int32_t byte2, int32_t replyLength,
                             uint8_t* buffer) noexcept {
    WithBoard(index, [&](Board& b) {
        // Without a buffer the command still goes out, but nothing is copied.
        const auto n = static_cast<std::size_t>(buffer == nullptr ? 0 : Lo8(replyLength) & 0x7F);
        b.Diagnostic(Lo16(channel), Lo8(byte1), Lo8(byte2), replyLength, std::span<uint8_t>(buffer, n));
    });
}

void PELMORA_CALL GetAllSensors(int32_t index, double* values) noexcept {
    if (values == nullptr) return;
    WithBoard(index, [&](Board& b) { b.GetAllSensors(std::span<double>(values, ChannelsOf(b))); });
}

double PELMORA_CALL GetAmbientTemp(int32_t index, int32_t group) noexcept {
    return WithBoard(index, [&](Board& b) { return b.GetAmbientTemp(Lo16(group)); });
}

uint32_t PELMORA_CALL GetBoardAdrs(int32_t index) noexcept {
    return WithBoard(index, [](Board& b) { return b.Address(); });
}

int32_t PELMORA_CALL GetFWVersion(int32_t index) noexcept {
    return WithBoard(index, [](Board& b) { return int32_t{b.GetFWVersion()}; });
}

uint32_t PELMORA_CALL GetFaultFlags(int32_t index) noexcept {
    return WithBoard(index, [](Board& b) { return b.FaultWord(); });
}

void PELMORA_CALL GetGageCal(int32_t index, int32_t channel, double* value, int16_t* word) noexcept {
    if (value == nullptr || word == nullptr) return;
    WithBoard(index, [&](Board& b) { b.GetGageCal(Lo16(channel), *value, *word); });
}

int32_t PELMORA_CALL GetIoNetVersion(int32_t index) noexcept {
    return WithBoard(index, [](Board& b) { return int32_t{b.GetIoNetVersion()}; });
}

int32_t PELMORA_CALL GetProductID(int32_t index) noexcept {
    return WithBoard(index, [](Board& b) { return int32_t{b.GetProductID()}; });
}

double PELMORA_CALL GetSensorData(int32_t index, int32_t channel) noexcept {
    return WithBoard(index, [&](Board& b) { return b.GetSensorData(Lo16(channel)); });
}

int32_t PELMORA_CALL GetStatusFlags(int32_t index) noexcept {
    return WithBoard(index, [](Board& b) { return int32_t{static_cast<int16_t>(b.GetStatusFlags())}; });
}

uint32_t PELMORA_CALL InetAtoN(const char* text) noexcept { return net::InetAtoN(text); }

int32_t PELMORA_CALL InetNtoA(char* buffer, uint32_t address) noexcept { return net::InetNtoA(buffer, address); }

void PELMORA_CALL ResetBoard(int32_t index) noexcept {
    WithBoard(index, [](Board& b) { b.ResetBoard(); });
}

int32_t PELMORA_CALL SetBoardAttr(uint32_t index, int32_t type, uint32_t address) noexcept {
    if (index == PELMORA_PROBE_INDEX) {
        if (type != ProbeType) return 0;
        platform::Platform* host = TheBoardTable().LoadedPlatform();
        return host != nullptr ? net::EchoProbe(*host, address) : net::ProbeLayerFailed;
    }
    if (index >= static_cast<uint32_t>(BoardTable::SlotCount)) return 0;
    return AttachBoard(static_cast<int>(index), type, address);
}

void PELMORA_CALL SetCoefficients(int32_t index, int32_t channel, double c1, double c2, double c3) noexcept {
    WithBoard(index, [&](Board& b) { b.SetCoefficients(Lo16(channel), c1, c2, c3); });
}

void PELMORA_CALL SetFailMode(int32_t index, int32_t channel, int32_t failOn) noexcept {
    WithBoard(index, [&](Board& b) { b.SetFailMode(Lo16(channel), Flag(failOn)); });
}

void PELMORA_CALL SetFilter(int32_t index, int32_t channel, int32_t filter) noexcept {
    WithBoard(index, [&](Board& b) { b.SetFilter(Lo16(channel), Lo8(filter)); });
}

void PELMORA_CALL SetGageCal(int32_t index, int32_t channel, double value, int32_t word) noexcept {
    WithBoard(index, [&](Board& b) { b.SetGageCal(Lo16(channel), value, Lo16(word)); });
}

void PELMORA_CALL SetGageSpan(int32_t index, int32_t channel, int32_t span) noexcept {
    WithBoard(index, [&](Board& b) { b.SetGageSpan(Lo16(channel), Lo16(span)); });
}

void PELMORA_CALL SetGageTare(int32_t index, int32_t channel) noexcept {
    WithBoard(index, [&](Board& b) { b.SetGageTare(Lo16(channel)); });
}

void PELMORA_CALL SetGageZero(int32_t index, int32_t channel) noexcept {
    WithBoard(index, [&](Board& b) { b.SetGageZero(Lo16(channel)); });
}

void PELMORA_CALL SetHiSpeedMode(int32_t index) noexcept {
    WithBoard(index, [](Board& b) { b.SetHiSpeedMode(); });
}

void PELMORA_CALL SetIoNetTimeout(int32_t index, int32_t timeout) noexcept {
    WithBoard(index, [&](Board& b) { b.SetIoNetTimeout(timeout); });
}

void PELMORA_CALL SetLoPwrStandby(int32_t index, int32_t on) noexcept {
    WithBoard(index, [&](Board& b) { b.SetLoPwrStandby(Flag(on)); });
}

void PELMORA_CALL SetReject50Hz(int32_t index) noexcept {
    WithBoard(index, [](Board& b) { b.SetReject50Hz(); });
}

void PELMORA_CALL SetSensorType(int32_t index, int32_t channel, int32_t sensorType) noexcept {
    WithBoard(index, [&](Board& b) { b.SetSensorType(Lo16(channel), Lo16(sensorType)); });
}

}  // extern "C"
