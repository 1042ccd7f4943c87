#include "tests/support/RecordingBoard.h"

#include <cstdio>
#include <stdexcept>

namespace pelmora::test {

namespace {
// A log token: one letter and a number ("r2", "c5").  Built by appending:
// GCC 12 at -O3 warns falsely (-Wrestrict) on "r" + std::to_string(n).
std::string Token(char letter, int16_t number) {
    std::string token(1, letter);
    token += std::to_string(number);
    return token;
}
}  // namespace

RecordingBoard::RecordingBoard(int16_t type, int16_t channelTotal, const OpcodeTable& opcodeTable,
                               const SensorCodeTable& codes, int8_t modules)
    : StdBoard(type, 0, channelTotal, codes, opcodeTable, modules) {}

RecordingBoard RecordingBoard::OfType(int16_t typeCode) {
    const BoardTypeInfo* info = FindBoardType(typeCode);
    if (info == nullptr) throw std::invalid_argument("unlisted type code");
    return RecordingBoard(typeCode, info->channelCount, *info->opcodes, *info->sensorCodes, info->moduleCount);
}

void RecordingBoard::QueueReply(std::initializer_list<uint8_t> bytes) { replies.insert(replies.end(), bytes); }
void RecordingBoard::QueueReply(const std::vector<uint8_t>& bytes) {
    replies.insert(replies.end(), bytes.begin(), bytes.end());
}

std::string RecordingBoard::Log() const {
    std::string out;
    for (const std::string& token : log) {
        if (!out.empty()) out += ' ';
        out += token;
    }
    return out;
}

std::vector<uint8_t> RecordingBoard::Sent() const { return sent; }

int RecordingBoard::Transactions() const {
    int n = 0;
    for (const std::string& token : log) n += token == "begin";
    return n;
}

void RecordingBoard::BeginCommand() {
    Board::BeginCommand();
    log.emplace_back("begin");
}

void RecordingBoard::SendCommand() {
    log.emplace_back("send");
    RewindReply();
}

void RecordingBoard::ResetHardware() { log.emplace_back("reset"); }

void RecordingBoard::ReceiveReply(int16_t count) {
    log.push_back(Token('r', count));
    for (int16_t i = 0; i < count; ++i) {
        uint8_t b = 0;
        if (!replies.empty()) {
            b = replies.front();
            replies.pop_front();
        }
        StoreReplyByte(b);
    }
}

void RecordingBoard::SelectModule(int16_t module) { log.push_back(Token('m', module)); }
void RecordingBoard::SelectChannel(int16_t& channel) { log.push_back(Token('c', channel)); }
void RecordingBoard::SelectGroup(int16_t& group) { log.push_back(Token('g', group)); }

void RecordingBoard::PutByte(uint8_t value) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", value);
    log.emplace_back(hex);
    sent.push_back(value);
}

}  // namespace pelmora::test
