#include "src/board/Board.h"

#include "src/board/FaultFlags.h"
#include "src/convert/SensorTypeTable.h"

namespace pelmora {

Board::Board(int16_t boardType_, uint32_t address_, int16_t channelCount_, const SensorCodeTable& sensorCodes_,
             const OpcodeTable& opcodes_, int8_t moduleCount_)
    : address(address_),
      boardType(boardType_),
      moduleCount(moduleCount_),
      // More channels than records would let channel numbers index past them.
      channelCount(channelCount_ < 0 ? int16_t{0}
                   : channelCount_ > static_cast<int16_t>(MaxChannels) ? static_cast<int16_t>(MaxChannels)
                                                                       : channelCount_),
      groupCount(static_cast<int16_t>(channelCount >> 3)),
      sensorCodes(&sensorCodes_),
      opcodes(&opcodes_) {
    ResetState();
}

Board::~Board() = default;

// Defaults of the virtual operations: what a board does that has no such
// feature, and what the placeholder does for everything.
void Board::SetCoefficients(int16_t, double, double, double) {}
void Board::GetGageCal(int16_t, double& value, int16_t& word) {
    value = 0.0;
    word = 0;
}
void Board::SetGageCal(int16_t, double, int16_t) {}
void Board::SetGageSpan(int16_t, int16_t) {}
void Board::SetGageTare(int16_t) {}
void Board::SetGageZero(int16_t) {}
bool Board::ChkIoNetReset() { return false; }
int32_t Board::GetIoNetTimeout() { return 0; }
void Board::SetIoNetTimeout(int32_t) {}
int16_t Board::GetIoNetVersion() { return 0; }
int16_t Board::GetProductID() { return 0; }
void Board::SetSensorType(int16_t, int16_t) {}
uint8_t Board::ReadRegister(int16_t) { return 0; }
void Board::WriteRegister(int16_t, uint8_t) {}
bool Board::StatusBit5() { return false; }
void Board::BeginCommand() {
    commandCursor = 0;
    replyCursor = 0;
}
void Board::SendCommand() {}
void Board::ResetHardware() {}
uint8_t Board::ReadStatus() { return 0; }
void Board::ReceiveReply(int16_t) {}
void Board::SelectModule(int16_t) {}
void Board::SelectChannel(int16_t&) {}
void Board::SelectGroup(int16_t&) {}
void Board::PutByte(uint8_t) {}

void Board::InitChannelRecord(int16_t channel, int16_t sensorType) {
    if (!CheckChannel(channel) || sensorType < 0) return;
    Record(channel).sensorType = sensorType;
}

void Board::ResetState() {
    faultFlags &= ~FaultFlags::TransferFaults;
    statusWord = 0;
    ioNetTimeout = DefaultIoNetTimeout;
    for (int16_t ch = 0; ch < channelCount; ++ch) InitChannelRecord(ch, DefaultSensorType);
}

uint16_t Board::GetStatusFlags() { return static_cast<uint16_t>(ReadStatus() | statusWord); }

void Board::AppendCommandByte(uint8_t value) {
    if (commandCursor < commandBuffer.size()) commandBuffer[commandCursor++] = value;
}

void Board::StoreReplyByte(uint8_t value) {
    if (replyCursor < replyBuffer.size()) replyBuffer[replyCursor++] = value;
}

}  // namespace pelmora
