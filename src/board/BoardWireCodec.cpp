// The wire number formats as board operations: readers consume the reply
// at the reply cursor, writers append command bytes through PutByte.
#include "board/Board.h"
#include "convert/WireFormat.h"

namespace pelmora {

uint16_t Board::ReadBE16() {
    const uint8_t high = TakeReplyByte();
    const uint8_t low = TakeReplyByte();
    return static_cast<uint16_t>(high << 8 | low);
}

uint16_t Board::ReadLE16() {
    const uint8_t low = TakeReplyByte();
    const uint8_t high = TakeReplyByte();
    return static_cast<uint16_t>(high << 8 | low);
}

double Board::ReadWireFloat() {
    WireFloatBytes bytes{};
    for (uint8_t& b : bytes) b = TakeReplyByte();
    return DecodeWireFloat(bytes);
}

void Board::WriteBE16(uint16_t v) {
    PutByte(static_cast<uint8_t>(v >> 8));
    PutByte(static_cast<uint8_t>(v & 0xFF));
}

void Board::WriteLE16(uint16_t v) {
    PutByte(static_cast<uint8_t>(v & 0xFF));
    PutByte(static_cast<uint8_t>(v >> 8));
}

void Board::WriteWireFloat(double x) {
    for (uint8_t b : EncodeWireFloat(x)) PutByte(b);
}

}  // namespace pelmora
