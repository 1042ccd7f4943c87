// The 34 exported functions, in the order of pelmora.h.  Each finds the
// slot's board (ExportFrame.h), converts the 32-bit arguments, runs one
// board operation and, with the trace on, writes its line (ExportTrace.h);
// none lets an exception out.
#include <span>

#include "src/api/ExportFrame.h"
#include "src/api/ExportTrace.h"
#include "src/api/Factory.h"
#include "src/convert/SensorTypeTable.h"
#include "src/net/NetUtilities.h"
#include "pelmora.h"

using namespace pelmora;

namespace {
// The one type AttachOrProbe accepts together with the probe index.
constexpr int32_t ProbeType = 4;
std::size_t ChannelsOf(const Board& b) { return static_cast<std::size_t>(b.ChannelCount()); }

// An export that fills the caller's buffer with one value per channel of
// the board: `read` writes them, the trace shows what was written.
template <class T, class Read>
void ReadChannels(const char* name, int32_t index, T* values, Read&& read) noexcept {
    // The board is not asked to read anything here. The result is a char array, so the trace puts
    // it in quotes: DiagFunc1(3) = "no buffer".
    if (values == nullptr) return TraceCall(name, "no buffer", index);
    const std::size_t n = WithBoard(index, [&](Board& b) {
        read(b, std::span<T>(values, ChannelsOf(b)));
        return ChannelsOf(b);
    });
    // Formats the buffer after the read, so the line lists what the caller now finds there, for
    // example [12 -3 7].
    TraceCall(name, std::span<const T>(values, n), index);
}

// Kept out of line so that the formatting code does not swell DiagFunc0's plain path. The index
// selects no board here, so the line is written without a fault word.
[[gnu::noinline]] double TracedConversion(int32_t index, int32_t sensorType, int32_t raw) noexcept {
    const double units = ConvertToUnits(Lo16(sensorType), Lo16(raw));
    TraceFreeCall("DiagFunc0", units, index, sensorType, raw);
    return units;
}

// Serves both uses of SetBoardAttr: an echo probe of an address, or attaching a board to a slot.
// Its 0 for a wrong type or index matches the failure value of an attach.
int32_t AttachOrProbe(uint32_t index, int32_t type, uint32_t address) noexcept {
    // Tested before the slot range, so a probe never reaches AttachBoard and leaves the slots
    // alone.
    if (index == PELMORA_PROBE_INDEX) {
        if (type != ProbeType) return 0;
        platform::Platform* host = TheBoardTable().LoadedPlatform();
        // The platform is there only between load and unload; outside that time the probe reports
        // ProbeLayerFailed instead of using a null pointer.
        return host != nullptr ? net::EchoProbe(*host, address) : net::ProbeLayerFailed;
    }
    // The index is unsigned, so one comparison also turns away a caller's negative number: -1
    // arrives as 0xFFFFFFFF.
    if (index >= static_cast<uint32_t>(BoardTable::SlotCount)) return 0;
    return AttachBoard(static_cast<int>(index), type, address);
}
}  // namespace

extern "C" {

// Shows the pattern of the board exports: run the operation, trace it, return the stored result,
// so the board is not asked twice. The trace takes the arguments as passed, before narrowing:
// channel 65537 acts as channel 1 but is traced as 65537. Should the operation throw, noexcept
// ends the process instead of unwinding into the caller.
double PELMORA_CALL Calibrate(int32_t index, int32_t channel, int32_t mode, double value) noexcept {
    const auto result = WithBoard(index, [&](Board& b) { return b.Calibrate(Lo16(channel), Lo8(mode), value); });
    TraceCall("Calibrate", result, index, channel, mode, value);
    return result;
}

int32_t PELMORA_CALL ChkIoNetReset(int32_t index) noexcept {
    // The conditional makes the result an int, matching the return type and traced as 1 or 0.
    const auto result = WithBoard(index, [](Board& b) { return b.ChkIoNetReset() ? 1 : 0; });
    TraceCall("ChkIoNetReset", result, index);
    return result;
}

// Starts on a cache line, so that the plain path (eight instructions) is
// fetched in one piece: applications call it for every conversion they
// make (benchmarks/diagfunc0_shared measures it).  The trace is looked at
// first, so that without it the curve conversion stays a tail jump.
[[gnu::aligned(64)]] double PELMORA_CALL DiagFunc0(int32_t index /* not used but traced */, int32_t sensorType,
                                                   int32_t raw) noexcept {
    if (trace::On()) [[unlikely]] return TracedConversion(index, sensorType, raw);
    return ConvertToUnits(Lo16(sensorType), Lo16(raw));
}

void PELMORA_CALL DiagFunc1(int32_t index, int16_t* values) noexcept {
    ReadChannels("DiagFunc1", index, values, [](Board& b, std::span<int16_t> out) { b.ReadAllRaw(out); });
}

int16_t PELMORA_CALL DiagFunc2(int32_t index, int32_t channel) noexcept {
    // The raw reading is a signed 16-bit number, so the trace shows it in decimal, with a minus
    // sign where it has one.
    const auto result = WithBoard(index, [&](Board& b) { return b.ReadRawChannel(Lo16(channel)); });
    TraceCall("DiagFunc2", result, index, channel);
    return result;
}

uint8_t PELMORA_CALL DiagFunc3(int32_t index, int32_t reg) noexcept {
    // The result is an unsigned byte, which the trace writes in hexadecimal, while the register
    // number beside it is signed and stays decimal: DiagFunc3(0, 16) = 0x1F.
    const auto result = WithBoard(index, [&](Board& b) { return b.ReadRegister(Lo16(reg)); });
    TraceCall("DiagFunc3", result, index, reg);
    return result;
}

void PELMORA_CALL DiagFunc4(int32_t index, int32_t reg, int32_t value) noexcept {
    // A value of 511 is written as 255, its low 8 bits, though the trace still shows 511.
    WithBoard(index, [&](Board& b) { b.WriteRegister(Lo16(reg), Lo8(value)); });
    TraceCall("DiagFunc4", NoResult{}, index, reg, value);
}

void PELMORA_CALL Diagnostic(int32_t index, int32_t channel, int32_t byte1, int32_t byte2, int32_t replyLength,
                             uint8_t* buffer) noexcept {
    // Without a buffer the command still goes out, but nothing is copied.
    const auto n = static_cast<std::size_t>(buffer == nullptr ? 0 : Lo8(replyLength) & 0x7F);
    // The board gets the full replyLength beside a span of its low 7 bits: 200 (0xC8) gives 72
    // bytes of room, and 128 gives none. The two can therefore differ, and the span is the bound
    // for copying.
    WithBoard(index, [&](Board& b) {
        b.Diagnostic(Lo16(channel), Lo8(byte1), Lo8(byte2), replyLength, std::span<uint8_t>(buffer, n));
    });
    // The reply is traced as the result and not among the arguments, using the same n as the copy,
    // so a null buffer yields an empty list.
    TraceCall("Diagnostic", std::span<const uint8_t>(buffer, n), index, channel, byte1, byte2, replyLength);
}

void PELMORA_CALL GetAllSensors(int32_t index, double* values) noexcept {
    ReadChannels("GetAllSensors", index, values, [](Board& b, std::span<double> out) { b.GetAllSensors(out); });
}

double PELMORA_CALL GetAmbientTemp(int32_t index, int32_t group) noexcept {
    // The group is narrowed in the same way as a channel: 65538 asks for group 2.
    const auto result = WithBoard(index, [&](Board& b) { return b.GetAmbientTemp(Lo16(group)); });
    TraceCall("GetAmbientTemp", result, index, group);
    return result;
}

uint32_t PELMORA_CALL GetBoardAdrs(int32_t index) noexcept {
    // An unsigned result, so the address appears in the trace in hexadecimal.
    const auto result = WithBoard(index, [](Board& b) { return b.Address(); });
    TraceCall("GetBoardAdrs", result, index);
    return result;
}

int32_t PELMORA_CALL GetFWVersion(int32_t index) noexcept {
    const auto result = WithBoard(index, [](Board& b) { return int32_t{b.GetFWVersion()}; });
    TraceCall("GetFWVersion", result, index);
    return result;
}

uint32_t PELMORA_CALL GetFaultFlags(int32_t index) noexcept {
    // With the trace on, the fault word is read twice, once for the result and once for the end of
    // the line.
    const auto result = WithBoard(index, [](Board& b) { return b.FaultWord(); });
    TraceCall("GetFaultFlags", result, index);
    return result;
}

void PELMORA_CALL GetGageCal(int32_t index, int32_t channel, double* value, int16_t* word) noexcept {
    // One missing pointer is enough to skip the board; the other variable is left as it was.
    if (value == nullptr || word == nullptr) return TraceCall("GetGageCal", "no buffer", index, channel);
    // Runs ahead of the trace test because the trace text is built from the caller's two
    // variables. That text is a std::string, so it appears without quotes: 0.5, word 12.
    WithBoard(index, [&](Board& b) { b.GetGageCal(Lo16(channel), *value, *word); });
    // The two values in words only when the trace is on: off, nothing is formatted.
    if (trace::On()) [[unlikely]]
        TraceCall("GetGageCal", trace_text::Of(*value) + ", word " + trace_text::Of(*word), index, channel);
}

int32_t PELMORA_CALL GetIoNetVersion(int32_t index) noexcept {
    const auto result = WithBoard(index, [](Board& b) { return int32_t{b.GetIoNetVersion()}; });
    TraceCall("GetIoNetVersion", result, index);
    return result;
}

int32_t PELMORA_CALL GetProductID(int32_t index) noexcept {
    const auto result = WithBoard(index, [](Board& b) { return int32_t{b.GetProductID()}; });
    TraceCall("GetProductID", result, index);
    return result;
}

double PELMORA_CALL GetSensorData(int32_t index, int32_t channel) noexcept {
    const auto result = WithBoard(index, [&](Board& b) { return b.GetSensorData(Lo16(channel)); });
    TraceCall("GetSensorData", result, index, channel);
    return result;
}

int32_t PELMORA_CALL GetStatusFlags(int32_t index) noexcept {
    // Narrowing to int16_t before widening carries the sign along: a status of 0xFFFF is returned,
    // and traced, as -1.
    const auto result = WithBoard(index, [](Board& b) { return int32_t{static_cast<int16_t>(b.GetStatusFlags())}; });
    TraceCall("GetStatusFlags", result, index);
    return result;
}

uint32_t PELMORA_CALL InetAtoN(const char* text) noexcept {
    const uint32_t address = net::InetAtoN(text);
    // A null text is traced as the word null, without quotes, which tells it apart from a string
    // that reads "null".
    TraceFreeCall("InetAtoN", address, text);
    return address;
}

int32_t PELMORA_CALL InetNtoA(char* buffer, uint32_t address) noexcept {
    const int32_t result = net::InetNtoA(buffer, address);
    // Traced after the conversion so that the buffer's new text can be shown; it follows the
    // address, the reverse of the parameter order.
    TraceFreeCall("InetNtoA", result, address, static_cast<const char*>(buffer));
    return result;
}

void PELMORA_CALL ResetBoard(int32_t index) noexcept {
    WithBoard(index, [](Board& b) { b.ResetBoard(); });
    // NoResult prints as "done", which says that the call returned and not that the board carried
    // it out.
    TraceCall("ResetBoard", NoResult{}, index);
}

int32_t PELMORA_CALL SetBoardAttr(uint32_t index, int32_t type, uint32_t address) noexcept {
    // Must come before the trace, whose fault word then belongs to the board that the slot holds
    // after the attempt.
    const int32_t result = AttachOrProbe(index, type, address);
    // Only a slot index has a board whose fault word can be added. The signed cast also makes slot
    // 3 print as 3, whereas an index of 16 goes the other way, unsigned, and prints as 0x10.
    if (index < static_cast<uint32_t>(BoardTable::SlotCount))
        TraceCall("SetBoardAttr", result, static_cast<int32_t>(index), type, address);
    else
        TraceFreeCall("SetBoardAttr", result, index, type, address);
    return result;
}

void PELMORA_CALL SetCoefficients(int32_t index, int32_t channel, double c1, double c2, double c3) noexcept {
    WithBoard(index, [&](Board& b) { b.SetCoefficients(Lo16(channel), c1, c2, c3); });
    TraceCall("SetCoefficients", NoResult{}, index, channel, c1, c2, c3);
}

void PELMORA_CALL SetFailMode(int32_t index, int32_t channel, int32_t failOn) noexcept {
    // Flag tests all 32 bits, so 256 means on; cutting it to a byte would have turned it off.
    WithBoard(index, [&](Board& b) { b.SetFailMode(Lo16(channel), Flag(failOn)); });
    TraceCall("SetFailMode", NoResult{}, index, channel, failOn);
}

void PELMORA_CALL SetFilter(int32_t index, int32_t channel, int32_t filter) noexcept {
    // The filter is an unsigned byte on the board's side, so -1 arrives as 255.
    WithBoard(index, [&](Board& b) { b.SetFilter(Lo16(channel), Lo8(filter)); });
    TraceCall("SetFilter", NoResult{}, index, channel, filter);
}

void PELMORA_CALL SetGageCal(int32_t index, int32_t channel, double value, int32_t word) noexcept {
    // The word becomes a signed 16-bit number: 65535 is stored by way of -1, while the trace keeps
    // 65535.
    WithBoard(index, [&](Board& b) { b.SetGageCal(Lo16(channel), value, Lo16(word)); });
    TraceCall("SetGageCal", NoResult{}, index, channel, value, word);
}

void PELMORA_CALL SetGageSpan(int32_t index, int32_t channel, int32_t span) noexcept {
    // Channel and span are both cut to 16 bits, so a span of 65536 arrives as 0.
    WithBoard(index, [&](Board& b) { b.SetGageSpan(Lo16(channel), Lo16(span)); });
    TraceCall("SetGageSpan", NoResult{}, index, channel, span);
}

void PELMORA_CALL SetGageTare(int32_t index, int32_t channel) noexcept {
    WithBoard(index, [&](Board& b) { b.SetGageTare(Lo16(channel)); });
    TraceCall("SetGageTare", NoResult{}, index, channel);
}

void PELMORA_CALL SetGageZero(int32_t index, int32_t channel) noexcept {
    WithBoard(index, [&](Board& b) { b.SetGageZero(Lo16(channel)); });
    TraceCall("SetGageZero", NoResult{}, index, channel);
}

void PELMORA_CALL SetHiSpeedMode(int32_t index) noexcept {
    WithBoard(index, [](Board& b) { b.SetHiSpeedMode(); });
    TraceCall("SetHiSpeedMode", NoResult{}, index);
}

void PELMORA_CALL SetIoNetTimeout(int32_t index, int32_t timeout) noexcept {
    // The timeout is not narrowed, so 70000 stays 70000 where a channel would become 4464.
    WithBoard(index, [&](Board& b) { b.SetIoNetTimeout(timeout); });
    TraceCall("SetIoNetTimeout", NoResult{}, index, timeout);
}

void PELMORA_CALL SetLoPwrStandby(int32_t index, int32_t on) noexcept {
    // Any nonzero number, negative ones included, asks for standby; the trace shows the number
    // itself.
    WithBoard(index, [&](Board& b) { b.SetLoPwrStandby(Flag(on)); });
    TraceCall("SetLoPwrStandby", NoResult{}, index, on);
}

void PELMORA_CALL SetReject50Hz(int32_t index) noexcept {
    WithBoard(index, [](Board& b) { b.SetReject50Hz(); });
    TraceCall("SetReject50Hz", NoResult{}, index);
}

void PELMORA_CALL SetSensorType(int32_t index, int32_t channel, int32_t sensorType) noexcept {
    // Uses the same 16-bit narrowing as DiagFunc0, so one sensor-type argument means the same
    // number in both exports.
    WithBoard(index, [&](Board& b) { b.SetSensorType(Lo16(channel), Lo16(sensorType)); });
    TraceCall("SetSensorType", NoResult{}, index, channel, sensorType);
}

}  // extern "C"
