/*
 * Answers what a board type code stands for from one constant table, whose rows point at the
 * opcode, sensor-code and command tables defined elsewhere. FindBoardType scans the rows for a
 * single code, while AllBoardTypes exposes the same rows as a view. Both hand out access to static
 * storage, so callers own and free nothing.
 */
#include "src/board/BoardTypes.h"

#include <array>

namespace pelmora {

namespace {

using enum BoardKind;
using enum ProductIdentity;

// Keep rows in ascending type code: AllBoardTypes passes this order on unsorted.
constexpr std::array<BoardTypeInfo, 15> Types{{
    {210, Port, 8, 1, &StandardOpcodes, &SensorCodes210, &GageCommands, Queried},
    {211, Port, 32, 1, &Type211Opcodes, &SensorCodes211, &GageCommands, Queried},
    {212, Port, 8, 1, &StandardOpcodes, &SensorCodes212, &GageCommands, Queried},
    {213, Port, 16, 1, &StandardOpcodes, &SensorCodes212, &GageCommands, Queried},
    {214, Port, 8, 1, &StandardOpcodes, &SensorCodes210, &GageCommands, Queried},
    {320, Pci, 8, 1, &StandardOpcodes, &SensorCodes210, &GageCommands, Queried},
    {321, Pci, 16, 1, &StandardOpcodes, &SensorCodes210, &GageCommands, Queried},
    {322, Pci, 8, 1, &StandardOpcodes, &SensorCodes210, &GageCommands, Queried},
    {323, Pci, 16, 1, &StandardOpcodes, &SensorCodes210, &GageCommands, Queried},
    {430, IoNet, 8, 1, &StandardOpcodes, &SensorCodesIoNet, &GageCommands, TypeCode},
    {431, IoNet, 16, 2, &StandardOpcodes, &SensorCodesIoNet, &GageCommands, TypeCode},
    {540, Alt, 8, 1, &AltOpcodes, &SensorCodesAlt, &AltCommands, Queried},
    {541, Alt, 16, 1, &AltOpcodes, &SensorCodesAlt, &AltCommands, Queried},
    {542, Alt, 16, 1, &AltOpcodes, &SensorCodesAlt, &AltCommands, Queried},
    {543, Alt, 8, 1, &AltOpcodes, &SensorCodesAlt, &AltCommands, Queried},
}};

}  // namespace

const BoardTypeInfo* FindBoardType(int32_t typeCode) {
    for (const BoardTypeInfo& info : Types) {
        // Compared at full int width, so 65746 (65536 + 210) matches no row instead of wrapping to
        // 210.
        if (info.typeCode == typeCode) return &info;
    }
    return nullptr;
}

std::span<const BoardTypeInfo> AllBoardTypes() { return Types; }

}  // namespace pelmora
