// The standard boards' own commands: the sensor-type command and the
// strain-gage set-up (calibration value and word, written with read-back;
// span, tare, zero, coefficients).  Calibrate, which every board runs, is
// here too.
#include "src/board/Board.h"
#include "src/board/CommandSet.h"
#include "src/convert/FloatBits.h"
#include "src/convert/SensorTypeTable.h"
#include "src/convert/WireFormat.h"
#include "src/platform/Deadline.h"

namespace pelmora {

namespace {
constexpr int GageCalAttempts = 3;
constexpr int64_t GageCalSettleMs = 22;     // the board stores the value meanwhile
constexpr int16_t GageCalReplyBytes = 6;    // WireFloat value, word low byte first
constexpr uint8_t CalibrateWordMode = 3;    // the one mode that answers a 16-bit word

// Sends opcode entry | channel for a channel-addressed gage command and
// returns false (sending nothing) for a bad channel or unsupported entry.
bool BeginChannelCommand(Board& b, int16_t channel, int entry) {
    if (!b.CheckChannel(channel) || b.Op(entry) == Unsupported) return false;
    b.BeginCommand();
    int16_t ch = channel;
    b.SelectChannel(ch);
    b.PutByte(static_cast<uint8_t>(b.Op(entry) | ch));
    return true;
}

void SetSensorType(Board& b, int16_t channel, int16_t sensorType) {
    if (!b.CheckChannel(channel)) return;
    if (!IsSensorType(sensorType)) return;
    const uint8_t code = b.SensorCodes()[static_cast<std::size_t>(sensorType)];
    if (code == Unsupported) return;
    b.InitChannelRecord(channel, sensorType);
    b.BeginCommand();
    int16_t ch = channel;
    b.SelectChannel(ch);
    b.PutByte(static_cast<uint8_t>(b.Op(OpSetSensorType) | ch));
    b.PutByte(code);
    b.SendCommand();
}

void SetCoefficients(Board& b, int16_t channel, double c1, double c2, double c3) {
    if (!BeginChannelCommand(b, channel, OpCoefficients)) return;
    b.WriteWireFloat(c1);
    b.WriteWireFloat(c2);
    b.WriteWireFloat(c3);
    b.SendCommand();
}

void SetGageSpan(Board& b, int16_t channel, int16_t span) {
    if (!BeginChannelCommand(b, channel, OpGageSpan)) return;
    b.WriteBE16(static_cast<uint16_t>(span));
    b.SendCommand();
}

void SetGageTare(Board& b, int16_t channel) {
    if (!BeginChannelCommand(b, channel, OpGageTare)) return;
    b.SendCommand();
}

void SetGageZero(Board& b, int16_t channel) {
    if (!BeginChannelCommand(b, channel, OpGageZero)) return;
    b.SendCommand();
}

void GetGageCal(Board& b, int16_t channel, double& value, int16_t& word) {
    if (!b.CheckChannel(channel)) return;
    if (b.Op(OpGetGageCal) == Unsupported) {
        value = 0.0;
        word = 0;
        return;
    }
    BeginChannelCommand(b, channel, OpGetGageCal);
    b.ReceiveReply(GageCalReplyBytes);
    b.SendCommand();
    value = b.ReadWireFloat();
    word = static_cast<int16_t>(b.ReadLE16());
}

void SetGageCal(Board& b, int16_t channel, double value, int16_t word) {
    if (!b.CheckChannel(channel) || b.Op(OpSetGageCal) == Unsupported) return;
    int16_t ch = channel;
    b.SelectChannel(ch);
    for (int attempt = 0; attempt < GageCalAttempts; ++attempt) {
        b.BeginCommand();
        b.PutByte(static_cast<uint8_t>(b.Op(OpSetGageCal) | ch));
        b.WriteWireFloat(value);
        b.WriteLE16(static_cast<uint16_t>(word));
        b.SendCommand();

        platform::PauseUntil(platform::Deadline(b.Host(), GageCalSettleMs));

        b.BeginCommand();
        b.PutByte(static_cast<uint8_t>(b.Op(OpGetGageCal) | ch));
        b.ReceiveReply(GageCalReplyBytes);
        b.SendCommand();
        // Only a value that WireFloat holds exactly can be confirmed (a NaN
        // never is, and is not compared: that could raise an exception).
        if (fp::EqualNumbers(b.ReadWireFloat(), value) && b.ReadLE16() == static_cast<uint16_t>(word)) return;
    }
    // Three unconfirmed writes end silently: the board keeps what it took.
}

}  // namespace

const CommandSet GageCommands{SetSensorType, SetCoefficients, GetGageCal, SetGageCal,
                              SetGageSpan,   SetGageTare,     SetGageZero};

double Board::Calibrate(int16_t channel, uint8_t mode, double value) {
    if (!CheckChannel(channel)) return 0.0;
    // Types 42 and 43 divide by their plain scale: the curve is not applied.
    const double unitsPerCount = SensorTypeOf(Record(channel).sensorType).unitsPerCount;
    // SaturateToInt16(value / unitsPerCount), without a quotient that overflows.
    const int16_t count = SaturateQuotientToInt16(value, unitsPerCount);
    BeginCommand();
    int16_t ch = channel;
    SelectChannel(ch);
    PutByte(static_cast<uint8_t>(Op(OpCalibrate) | ch));
    PutByte(mode);
    WriteBE16(static_cast<uint16_t>(count));
    if (mode == CalibrateWordMode) {
        ReceiveReply(2);
        SendCommand();
        return static_cast<int16_t>(ReadLE16());
    }
    ReceiveReply(4);
    SendCommand();
    return ReadWireFloat();
}

}  // namespace pelmora
