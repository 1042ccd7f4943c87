// The alternate command set of types 540 to 543.  It sets a channel up
// differently from the standard set: the set-sensor-type command carries
// three 16-bit parameters for the gage type 26 (gain multiplier, gain
// mantissa, bridge constant 350) and for the coefficient type 30 (the three
// coefficients), the tare command carries a 16-bit value, and there are no
// gage calibration, zero or span commands: the library keeps the zero
// reading and computes the span's gain.
#include <optional>

#include "src/board/Board.h"
#include "src/board/CommandSet.h"

#include "src/convert/FloatBits.h"
#include "src/convert/SensorTypeTable.h"
#include "src/convert/WireFormat.h"

namespace pelmora {

namespace {

constexpr int16_t GageSensorType = 26;
constexpr int16_t CoefficientSensorType = 30;
constexpr int16_t GageDefaultMultiplier = 28;
constexpr int16_t GageDefaultMantissa = 10000;
constexpr uint16_t BridgeConstant = 350;
constexpr double MantissaScale = 0.000030517578125;  // 2^-15: keeps the mantissa below 32768

// Truncates toward zero and keeps the low 16 bits as a two's-complement
// number; what has no 64-bit integer value (not finite, too large) is 0.
int16_t TruncateToInt16(double v) {
    const std::optional<int64_t> whole = fp::TruncateToInt64(v);
    if (!whole) return 0;
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(*whole) & 0xFFFFu));
}

// Starts the set-sensor-type command of `channel` with `code`.
void BeginSensorCommand(Board& b, int16_t channel, uint8_t code) {
    b.BeginCommand();
    b.PutByte(static_cast<uint8_t>(b.Op(OpSetSensorType) | channel));
    b.PutByte(code);
}

void SetSensorType(Board& b, int16_t channel, int16_t sensorType) {
    if (!b.CheckChannel(channel) || !IsSensorType(sensorType)) return;
    const uint8_t code = b.SensorCodes()[static_cast<std::size_t>(sensorType)];
    if (code == Unsupported) return;
    b.InitChannelRecord(channel, sensorType);
    BeginSensorCommand(b, channel, code);
    if (sensorType == CoefficientSensorType) {
        // Coefficients 0, 1, 0: the reading passes unchanged.
        b.WriteBE16(0);
        b.WriteBE16(1);
        b.WriteBE16(0);
    } else if (sensorType == GageSensorType) {
        ChannelRecord& record = b.Record(channel);
        record.gainMultiplier = GageDefaultMultiplier;
        record.gainMantissa = GageDefaultMantissa;
        b.WriteBE16(static_cast<uint16_t>(GageDefaultMultiplier));
        b.WriteBE16(static_cast<uint16_t>(GageDefaultMantissa));
        b.WriteBE16(BridgeConstant);
    }
    b.SendCommand();
}

void SetCoefficients(Board& b, int16_t channel, double c1, double c2, double c3) {
    if (!b.CheckChannel(channel)) return;
    b.InitChannelRecord(channel, CoefficientSensorType);
    BeginSensorCommand(b, channel, b.SensorCodes()[CoefficientSensorType]);
    b.WriteBE16(static_cast<uint16_t>(SaturateToInt16(c1)));
    b.WriteBE16(static_cast<uint16_t>(SaturateToInt16(c2)));
    b.WriteBE16(static_cast<uint16_t>(SaturateToInt16(c3)));
    b.SendCommand();
}

void SetGageZero(Board& b, int16_t channel) {
    if (!b.CheckChannel(channel)) {
        b.State().zeroReading = 0.0;
        return;
    }
    b.State().zeroReading = b.GetSensorData(channel);
}

void SetGageTare(Board& b, int16_t channel) {
    if (!b.CheckChannel(channel)) return;
    b.BeginCommand();
    b.PutByte(static_cast<uint8_t>(b.Op(OpGageTare) | channel));
    b.WriteBE16(0);
    b.SendCommand();
}

// The span's gain G = span / (reading - zero) x the present gain, sent as a
// multiplier m and a mantissa k with m x k just below G, then the tare
// command carrying the span, all in one transaction.
void SetGageSpan(Board& b, int16_t channel, int16_t span) {
    if (!b.CheckChannel(channel)) return;
    const double reading = b.GetSensorData(channel);
    ChannelRecord& record = b.Record(channel);
    const int32_t present = static_cast<int32_t>(record.gainMultiplier) * record.gainMantissa;
    // Both readings are conversions of 16-bit counts: finite, and when they
    // differ, far enough apart for every step below to stay finite.  Equal
    // readings (a division by zero) and a multiplier of 0 give factors of 0,
    // and are not divided by.
    const double difference = reading - b.State().zeroReading;
    if (difference == 0.0) {
        record.gainMultiplier = 0;
        record.gainMantissa = 0;
    } else {
        const double gain = static_cast<double>(span) / difference * present;
        record.gainMultiplier = TruncateToInt16(gain * MantissaScale + 1.0);
        record.gainMantissa = record.gainMultiplier == 0 ? int16_t{0} : TruncateToInt16(gain / record.gainMultiplier);
    }

    const uint8_t code =
        IsSensorType(record.sensorType) ? b.SensorCodes()[static_cast<std::size_t>(record.sensorType)] : Unsupported;
    BeginSensorCommand(b, channel, code);
    b.WriteBE16(static_cast<uint16_t>(record.gainMultiplier));
    b.WriteBE16(static_cast<uint16_t>(record.gainMantissa));
    b.WriteBE16(BridgeConstant);
    b.PutByte(static_cast<uint8_t>(b.Op(OpGageTare) | channel));
    b.WriteBE16(static_cast<uint16_t>(span));
    b.SendCommand();
}

}  // namespace

// No gage calibration commands: the calibration reads as 0 and is not written.
const CommandSet AltCommands{SetSensorType, SetCoefficients, NoGageCal, NoGageCalWrite,
                             SetGageSpan,   SetGageTare,     SetGageZero};

}  // namespace pelmora
