// Strain-gage set-up on the standard command set: calibration value and word
// (written with read-back), span, tare, zero, coefficients; and Calibrate,
// which every board runs.
#include "src/board/StdBoard.h"
#include "src/convert/FloatBits.h"
#include "src/convert/SensorTypeTable.h"
#include "src/convert/WireFormat.h"
#include "src/platform/Deadline.h"

namespace pelmora {

namespace {
constexpr int GageCalAttempts = 3;
constexpr double GageCalSettleSeconds = 0.022;  // the board stores the value meanwhile
constexpr int16_t GageCalReplyBytes = 6;        // WireFloat value, word low byte first
constexpr uint8_t CalibrateWordMode = 3;        // the one mode that answers a 16-bit word
}  // namespace

bool StdBoard::BeginChannelCommand(int16_t channel, int entry) {
    if (!CheckChannel(channel) || Op(entry) == Unsupported) return false;
    BeginCommand();
    int16_t ch = channel;
    SelectChannel(ch);
    PutByte(static_cast<uint8_t>(Op(entry) | ch));
    return true;
}

void StdBoard::SetCoefficients(int16_t channel, double c1, double c2, double c3) {
    if (!BeginChannelCommand(channel, OpCoefficients)) return;
    WriteWireFloat(c1);
    WriteWireFloat(c2);
    WriteWireFloat(c3);
    SendCommand();
}

void StdBoard::SetGageSpan(int16_t channel, int16_t span) {
    if (!BeginChannelCommand(channel, OpGageSpan)) return;
    WriteBE16(static_cast<uint16_t>(span));
    SendCommand();
}

void StdBoard::SetGageTare(int16_t channel) {
    if (!BeginChannelCommand(channel, OpGageTare)) return;
    SendCommand();
}

void StdBoard::SetGageZero(int16_t channel) {
    if (!BeginChannelCommand(channel, OpGageZero)) return;
    SendCommand();
}

void StdBoard::GetGageCal(int16_t channel, double& value, int16_t& word) {
    if (!CheckChannel(channel)) return;
    if (Op(OpGetGageCal) == Unsupported) {
        value = 0.0;
        word = 0;
        return;
    }
    BeginChannelCommand(channel, OpGetGageCal);
    ReceiveReply(GageCalReplyBytes);
    SendCommand();
    value = ReadWireFloat();
    word = static_cast<int16_t>(ReadLE16());
}

void StdBoard::SetGageCal(int16_t channel, double value, int16_t word) {
    if (!CheckChannel(channel) || Op(OpSetGageCal) == Unsupported) return;
    int16_t ch = channel;
    SelectChannel(ch);
    for (int attempt = 0; attempt < GageCalAttempts; ++attempt) {
        BeginCommand();
        PutByte(static_cast<uint8_t>(Op(OpSetGageCal) | ch));
        WriteWireFloat(value);
        WriteLE16(static_cast<uint16_t>(word));
        SendCommand();

        platform::PauseUntil(platform::Deadline(*this, GageCalSettleSeconds));

        BeginCommand();
        PutByte(static_cast<uint8_t>(Op(OpGetGageCal) | ch));
        ReceiveReply(GageCalReplyBytes);
        SendCommand();
        // Only a value that WireFloat holds exactly can be confirmed (a NaN
        // never is, and is not compared: that could raise an exception).
        if (fp::EqualNumbers(ReadWireFloat(), value) && ReadLE16() == static_cast<uint16_t>(word)) return;
    }
    // Three unconfirmed writes end silently: the board keeps what it took.
}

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
