#include "src/bus/AltBoard.h"

#include <optional>

#include "src/convert/FloatBits.h"
#include "src/convert/SensorTypeTable.h"
#include "src/convert/WireFormat.h"

namespace pelmora::bus {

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

}  // namespace

void AltBoard::BeginSensorCommand(int16_t channel, uint8_t code) {
    BeginCommand();
    PutByte(static_cast<uint8_t>(Op(OpSetSensorType) | channel));
    PutByte(code);
}

void AltBoard::SetSensorType(int16_t channel, int16_t sensorType) {
    if (!CheckChannel(channel) || !IsSensorType(sensorType)) return;
    const uint8_t code = SensorCodes()[static_cast<std::size_t>(sensorType)];
    if (code == Unsupported) return;
    InitChannelRecord(channel, sensorType);
    BeginSensorCommand(channel, code);
    if (sensorType == CoefficientSensorType) {
        // Coefficients 0, 1, 0: the reading passes unchanged.
        WriteBE16(0);
        WriteBE16(1);
        WriteBE16(0);
    } else if (sensorType == GageSensorType) {
        ChannelRecord& record = Record(channel);
        record.gainMultiplier = GageDefaultMultiplier;
        record.gainMantissa = GageDefaultMantissa;
        WriteBE16(static_cast<uint16_t>(GageDefaultMultiplier));
        WriteBE16(static_cast<uint16_t>(GageDefaultMantissa));
        WriteBE16(BridgeConstant);
    }
    SendCommand();
}

void AltBoard::SetCoefficients(int16_t channel, double c1, double c2, double c3) {
    if (!CheckChannel(channel)) return;
    InitChannelRecord(channel, CoefficientSensorType);
    BeginSensorCommand(channel, SensorCodes()[CoefficientSensorType]);
    WriteBE16(static_cast<uint16_t>(SaturateToInt16(c1)));
    WriteBE16(static_cast<uint16_t>(SaturateToInt16(c2)));
    WriteBE16(static_cast<uint16_t>(SaturateToInt16(c3)));
    SendCommand();
}

void AltBoard::SetGageZero(int16_t channel) {
    if (!CheckChannel(channel)) {
        zeroReading = 0.0;
        return;
    }
    zeroReading = GetSensorData(channel);
}

void AltBoard::SetGageTare(int16_t channel) {
    if (!CheckChannel(channel)) return;
    BeginCommand();
    PutByte(static_cast<uint8_t>(Op(OpGageTare) | channel));
    WriteBE16(0);
    SendCommand();
}

// The span's gain G = span / (reading - zero) x the present gain, sent as a
// multiplier m and a mantissa k with m x k just below G, then the tare
// command carrying the span, all in one transaction.
void AltBoard::SetGageSpan(int16_t channel, int16_t span) {
    if (!CheckChannel(channel)) return;
    const double reading = GetSensorData(channel);
    ChannelRecord& record = Record(channel);
    const int32_t present = static_cast<int32_t>(record.gainMultiplier) * record.gainMantissa;
    // Both readings are conversions of 16-bit counts: finite, and when they
    // differ, far enough apart for every step below to stay finite.  Equal
    // readings (a division by zero) and a multiplier of 0 give factors of 0,
    // and are not divided by.
    const double difference = reading - zeroReading;
    if (difference == 0.0) {
        record.gainMultiplier = 0;
        record.gainMantissa = 0;
    } else {
        const double gain = static_cast<double>(span) / difference * present;
        record.gainMultiplier = TruncateToInt16(gain * MantissaScale + 1.0);
        record.gainMantissa = record.gainMultiplier == 0 ? int16_t{0} : TruncateToInt16(gain / record.gainMultiplier);
    }

    const uint8_t code =
        IsSensorType(record.sensorType) ? SensorCodes()[static_cast<std::size_t>(record.sensorType)] : Unsupported;
    BeginSensorCommand(channel, code);
    WriteBE16(static_cast<uint16_t>(record.gainMultiplier));
    WriteBE16(static_cast<uint16_t>(record.gainMantissa));
    WriteBE16(BridgeConstant);
    PutByte(static_cast<uint8_t>(Op(OpGageTare) | channel));
    WriteBE16(static_cast<uint16_t>(span));
    SendCommand();
}

}  // namespace pelmora::bus
