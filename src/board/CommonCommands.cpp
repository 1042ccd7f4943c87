// The command set common to every board: reading channels, ambient
// temperature, channel and board modes, firmware version, diagnostic
// pass-through and the board reset.  Commands are built here; the board's
// transport only moves the bytes.
#include <algorithm>

#include "src/board/Board.h"
#include "src/board/CommandSet.h"
#include "src/board/StatusWord.h"
#include "src/convert/SensorTypeTable.h"

namespace pelmora {

namespace {
constexpr int16_t GroupReplyBytes = 16;  // eight 16-bit counts
}

// Gathers one read command per group and leaves the replies undecoded. Groups go out in ascending
// order, so GetAllSensors and ReadAllRaw can take the counts as channels 0, 1, 2 and so on.
void Board::ReadAllChannels() {
    BeginCommand();
    for (int16_t g = 0; g < groupCount; ++g) {
        // SelectGroup takes a reference and may change the number. The copy protects the loop
        // counter, and the command byte uses whatever value comes back.
        int16_t local = g;
        SelectGroup(local);
        PutByte(static_cast<uint8_t>(Op(OpReadGroup) | local));
        ReceiveReply(GroupReplyBytes);
    }
    SendCommand();
}

void Board::GetAllSensors(std::span<double> values) {
    ReadAllChannels();
    const std::size_t n = std::min(values.size(), static_cast<std::size_t>(channelCount));
    for (std::size_t i = 0; i < n; ++i) {
        const auto raw = static_cast<int16_t>(ReadBE16());
        values[i] = ConvertToUnits(state.channels[i].sensorType, raw);
    }
}

void Board::ReadAllRaw(std::span<int16_t> values) {
    ReadAllChannels();
    const std::size_t n = std::min(values.size(), static_cast<std::size_t>(channelCount));
    for (std::size_t i = 0; i < n; ++i) values[i] = static_cast<int16_t>(ReadBE16());
}

int16_t Board::ReadRawChannel(int16_t channel) {
    // A bad channel gives 0, which the caller cannot tell from a real count of 0.
    if (!CheckChannel(channel)) return 0;
    BeginCommand();
    int16_t ch = channel;
    SelectChannel(ch);
    PutByte(static_cast<uint8_t>(ch));  // the bare channel number is the read command
    ReceiveReply(2);
    SendCommand();
    return static_cast<int16_t>(ReadBE16());
}

double Board::GetSensorData(int16_t channel) {
    // Record indexes the channel array without a check, so the range must be tested here, not just
    // inside ReadRawChannel.
    if (!CheckChannel(channel)) return 0.0;
    const int16_t raw = ReadRawChannel(channel);
    return ConvertToUnits(Record(channel).sensorType, raw);
}

double Board::GetAmbientTemp(int16_t group) {
    // The group number is ORed into the command byte: a number outside the
    // board's groups, or one that makes the byte another command of the
    // board's table (type 211's groups 2 and 3 would be its standby off and
    // on), would run that command instead of a read.  Nothing is sent.
    if (group < 0 || group >= groupCount) return 0.0;
    if (IsAnotherCommand(Opcodes(), OpAmbientTemp, static_cast<uint8_t>(Op(OpAmbientTemp) | group))) return 0.0;
    BeginCommand();
    int16_t g = group;
    SelectGroup(g);
    PutByte(static_cast<uint8_t>(Op(OpAmbientTemp) | g));
    ReceiveReply(2);
    SendCommand();
    return static_cast<int16_t>(ReadBE16()) * 0.1;
}

void Board::SetFilter(int16_t channel, uint8_t filter) {
    if (!CheckChannel(channel)) return;
    BeginCommand();
    int16_t ch = channel;
    SelectChannel(ch);
    // The channel shares the byte with the opcode, so it must fit in bits that the opcode leaves
    // clear.
    PutByte(static_cast<uint8_t>(Op(OpFilter) | ch));
    PutByte(filter);
    SendCommand();
}

void Board::SetFailMode(int16_t channel, bool failOn) {
    if (!CheckChannel(channel)) return;
    // One mask bit per channel of the group; all eight are set alike.
    const uint8_t mask = failOn ? 0xFF : 0x00;
    // Eight channels form a group, so channel 13 selects group 1 and the mode changes for channels
    // 8 to 15 together.
    int16_t g = static_cast<int16_t>(channel >> 3);
    BeginCommand();
    SelectGroup(g);
    PutByte(static_cast<uint8_t>(Op(OpFailMode) | g));
    PutByte(mask);
    SendCommand();
}

void Board::SetReject50Hz() {
    if (state.statusWord & StatusWord::Reject50HzOn) return;
    BeginCommand();
    for (int16_t m = 0; m < ModuleCount(); ++m) {
        SelectModule(m);
        PutByte(Op(OpReject50Hz));
    }
    SendCommand();
    state.statusWord |= StatusWord::Reject50HzOn;
}

void Board::SetHiSpeedMode() {
    if (state.statusWord & StatusWord::HiSpeedOn) return;
    BeginCommand();
    for (int16_t m = 0; m < ModuleCount(); ++m) {
        SelectModule(m);
        PutByte(Op(OpExtended));
        PutByte(ExtHiSpeed);
        PutByte(0x00);
    }
    SendCommand();
    state.statusWord |= StatusWord::HiSpeedOn;
}

void Board::SetLoPwrStandby(bool on) {
    BeginCommand();
    for (int16_t m = 0; m < ModuleCount(); ++m) {
        SelectModule(m);
        PutByte(Op(on ? OpLowPowerOn : OpLowPowerOff));
    }
    SendCommand();
    if (on) {
        state.statusWord |= StatusWord::LowPowerOn;
    } else {
        state.statusWord &= static_cast<uint16_t>(~StatusWord::LowPowerOn);
    }
}

int16_t Board::GetFWVersion() {
    BeginCommand();
    // Module 0 answers for the whole board, even on type 431 with its two modules.
    SelectModule(0);
    PutByte(Op(OpExtended));
    PutByte(ExtFirmwareVersion);
    PutByte(0x00);
    ReceiveReply(2);
    SendCommand();
    return static_cast<int16_t>(ReadBE16());
}

int16_t Board::QueryProductId() {
    BeginCommand();
    PutByte(Op(OpExtended));
    PutByte(ExtProductId);
    PutByte(0x00);
    ReceiveReply(2);
    SendCommand();
    return static_cast<int16_t>(ReadBE16());
}

void Board::Diagnostic(int16_t channel, uint8_t byte1, uint8_t byte2, int32_t replyLength,
                       std::span<uint8_t> buffer) {
    if (!CheckChannel(channel)) return;
    // Only the low byte of the length counts, read as signed: 300 becomes 44, while 200 becomes
    // -56 and means no reply. The longest reply is therefore 127 bytes.
    const auto n = static_cast<int8_t>(static_cast<uint8_t>(replyLength & 0xFF));
    BeginCommand();
    int16_t ch = channel;
    SelectChannel(ch);
    PutByte(static_cast<uint8_t>(Op(OpExtended) | ch));
    PutByte(byte1);
    PutByte(byte2);
    if (n > 0) ReceiveReply(n);
    SendCommand();
    if (n <= 0) return;
    // The full reply is still requested when the buffer is smaller; the surplus bytes are just not
    // copied.
    const std::size_t count = std::min(buffer.size(), static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < count; ++i) buffer[i] = TakeReplyByte();
}

void Board::ResetBoard() {
    // State goes first because ResetState clears the transfer fault bits: in the other order, a
    // ResetFault raised by ResetHardware would be lost.
    ResetState();
    ResetHardware();
}

void NoGageCal(Board&, int16_t, double& value, int16_t& word) {
    value = 0.0;
    word = 0;
}

void NoGageCalWrite(Board&, int16_t, double, int16_t) {}

namespace {
// The standard set alone has none of the commands in which the sets differ.
void NoSensorType(Board&, int16_t, int16_t) {}
void NoCoefficients(Board&, int16_t, double, double, double) {}
void NoGageSpan(Board&, int16_t, int16_t) {}
void NoChannelCommand(Board&, int16_t) {}
}  // namespace

const CommandSet StandardCommands{NoSensorType, NoCoefficients, NoGageCal,       NoGageCalWrite,
                                  NoGageSpan,   NoChannelCommand, NoChannelCommand};

}  // namespace pelmora
