// The list of board type codes the library knows, with what each one is:
// its kind (how it is reached), its channel and module counts and its two
// byte tables.  Every other type code is rejected by SetBoardAttr.
#pragma once

#include <cstdint>
#include <span>

#include "src/board/CommandTables.h"

namespace pelmora {

enum class BoardKind : uint8_t {
    Port,   // two-port handshake on an I/O port range
    Pci,    // PCI card behind a PLX 9050 bridge, mailbox transport
    IoNet,  // board modules behind an IoNet unit, UDP datagrams
    Alt,    // port handshake, alternate command set
};

struct BoardTypeInfo {
    int16_t typeCode;
    BoardKind kind;
    int16_t channelCount;
    int8_t moduleCount;
    const OpcodeTable* opcodes;
    const SensorCodeTable* sensorCodes;
};

// The entry of a type code, or nullptr when the code is not listed.
const BoardTypeInfo* FindBoardType(int32_t typeCode);

// Every listed type, in ascending type code.
std::span<const BoardTypeInfo> AllBoardTypes();

}  // namespace pelmora
