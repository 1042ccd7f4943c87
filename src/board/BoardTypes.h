// The list of board type codes the library knows, with what each one is:
// its kind (how it is reached, so which transport carries its bytes), its
// channel and module counts, its two byte tables, its command set and how
// it tells its product id.  Every difference between types is a field
// here; every other type code is rejected by SetBoardAttr.
#pragma once

#include <cstdint>
#include <span>

#include "src/board/CommandSet.h"
#include "src/board/CommandTables.h"

namespace pelmora {

enum class BoardKind : uint8_t {
    Port,   // two-port handshake on an I/O port range
    Pci,    // PCI card behind a PLX 9050 bridge, mailbox transport
    IoNet,  // board modules behind an IoNet unit, UDP datagrams
    Alt,    // port handshake, alternate command set
};

// Where GetProductID's answer comes from.
enum class ProductIdentity : uint8_t {
    None,      // the placeholder: 0, nothing sent
    Queried,   // the board's identity command
    TypeCode,  // the type code itself (a network unit's modules have no identity command)
};

struct BoardTypeInfo {
    int16_t typeCode;
    BoardKind kind;
    int16_t channelCount;
    int8_t moduleCount;
    const OpcodeTable* opcodes;
    const SensorCodeTable* sensorCodes;
    const CommandSet* commands;
    ProductIdentity identity;
};

// The entry of a type code, or nullptr when the code is not listed.
const BoardTypeInfo* FindBoardType(int32_t typeCode);

// Every listed type, in ascending type code.
std::span<const BoardTypeInfo> AllBoardTypes();

}  // namespace pelmora
