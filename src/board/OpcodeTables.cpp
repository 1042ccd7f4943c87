/*
 * Holds the command byte of each opcode entry per board family, and the check that a byte with a
 * number ORed in has not become another command.
 */
#include "src/board/CommandTables.h"

namespace pelmora {

//                                  0     1     2     3     4     5     6     7     8     9
//                                 10    11    12    13    14    15    16    17    18    19
const OpcodeTable StandardOpcodes{0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x70, 0x48, 0x58, 0xFF,
                                  0xE0, 0xF0, 0x80, 0x90, 0xB0, 0xD0, 0x60, 0x43, 0x42, 0xC0};
// Channels 0 to 31 fill five low bits: 0x20 | 31 is 0x3F, just below 0x40.
const OpcodeTable Type211Opcodes{0x00, 0x20, 0x40, 0x6C, 0x60, 0x80, 0xFF, 0x64, 0x68, 0xFF,
                                 0xC0, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0xA0, 0x63, 0x62, 0xFF};
const OpcodeTable AltOpcodes{0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x70, 0x80, 0x90, 0xFF,
                             0xE0, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0x60, 0x43, 0x42, 0xFF};
bool IsAnotherCommand(const OpcodeTable& table, int entry, uint8_t byte) {
    for (int e = 0; e < OpcodeCount; ++e) {
        const uint8_t other = table[static_cast<std::size_t>(e)];
        // The entry itself is skipped, since group 0 leaves its byte unchanged.
        if (e != entry && other != Unsupported && other == byte) return true;
    }
    return false;
}

// Filled explicitly because value-initialization leaves 0x00, which does not mean Unsupported.
const OpcodeTable NullOpcodes = [] {
    OpcodeTable t{};
    t.fill(Unsupported);
    return t;
}();

}  // namespace pelmora
