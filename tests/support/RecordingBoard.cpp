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

// A row of the test's own: the standard boards' command set, any tables.
BoardTypeInfo Row(int16_t type, int16_t channelTotal, const OpcodeTable& opcodes, const SensorCodeTable& codes,
                  int8_t modules) {
    return {type, BoardKind::Port, channelTotal, modules, &opcodes, &codes, &GageCommands, ProductIdentity::Queried};
}
}  // namespace

void RecordingTransport::QueueReply(std::initializer_list<uint8_t> bytes) { replies.insert(replies.end(), bytes); }
void RecordingTransport::QueueReply(const std::vector<uint8_t>& bytes) {
    replies.insert(replies.end(), bytes.begin(), bytes.end());
}

std::string RecordingTransport::Log() const {
    std::string out;
    for (const std::string& token : log) {
        if (!out.empty()) out += ' ';
        out += token;
    }
    return out;
}

std::vector<uint8_t> RecordingTransport::Sent() const { return sent; }

int RecordingTransport::Transactions() const {
    int n = 0;
    for (const std::string& token : log) n += token == "begin";
    return n;
}

void RecordingTransport::Select(Route what, int16_t& number) {
    const char letter = what == Route::Module ? 'm' : what == Route::Channel ? 'c' : 'g';
    log.push_back(Token(letter, number));
}

void RecordingTransport::Put(uint8_t value) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", value);
    log.emplace_back(hex);
    sent.push_back(value);
}

void RecordingTransport::Receive(int16_t count) {
    log.push_back(Token('r', count));
    for (int16_t i = 0; i < count; ++i) {
        uint8_t b = 0;
        if (!replies.empty()) {
            b = replies.front();
            replies.pop_front();
        }
        state.StoreReplyByte(b);
    }
}

void RecordingTransport::Send() {
    log.emplace_back("send");
    state.RewindReply();
}

uint8_t RecordingTransport::ReadRegister(int16_t reg) {
    lastRegister = reg;
    return registerValue;
}

void RecordingTransport::WriteRegister(int16_t reg, uint8_t value) {
    lastRegister = reg;
    lastValue = value;
}

RecordingBoard::RecordingBoard(const BoardTypeInfo& row)
    : Board(row, 0, RecordingClock::platform, recorder), recorder(state) {}

RecordingBoard::RecordingBoard(int16_t typeCode, int16_t channelTotal, const OpcodeTable& opcodeTable,
                               const SensorCodeTable& codes, int8_t modules)
    : RecordingBoard(Row(typeCode, channelTotal, opcodeTable, codes, modules)) {}

RecordingBoard RecordingBoard::OfType(int16_t typeCode) {
    const BoardTypeInfo* info = FindBoardType(typeCode);
    // Checked before the table pointers in info are followed.
    if (info == nullptr) throw std::invalid_argument("unlisted type code");
    return RecordingBoard(typeCode, info->channelCount, *info->opcodes, *info->sensorCodes, info->moduleCount);
}

}  // namespace pelmora::test
