// The wire number formats as board operations: readers consume the reply
// at the reply cursor, writers append command bytes through PutByte.  The
// two 16-bit readers are inline in Board.h: every channel reading goes
// through one of them.
#include "src/board/Board.h"
#include "src/convert/WireFormat.h"

namespace pelmora {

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
