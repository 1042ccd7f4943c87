#include "src/board/BoardTypes.h"

#include <array>

namespace pelmora {

namespace {

using enum BoardKind;

constexpr std::array<BoardTypeInfo, 15> Types{{
    {210, Port, 8, 1, &StandardOpcodes, &SensorCodes210},
    {211, Port, 32, 1, &Type211Opcodes, &SensorCodes211},
    {212, Port, 8, 1, &StandardOpcodes, &SensorCodes212},
    {213, Port, 16, 1, &StandardOpcodes, &SensorCodes212},
    {214, Port, 8, 1, &StandardOpcodes, &SensorCodes210},
    {320, Pci, 8, 1, &StandardOpcodes, &SensorCodes210},
    {321, Pci, 16, 1, &StandardOpcodes, &SensorCodes210},
    {322, Pci, 8, 1, &StandardOpcodes, &SensorCodes210},
    {323, Pci, 16, 1, &StandardOpcodes, &SensorCodes210},
    {430, IoNet, 8, 1, &StandardOpcodes, &SensorCodesIoNet},
    {431, IoNet, 16, 2, &StandardOpcodes, &SensorCodesIoNet},
    {540, Alt, 8, 1, &AltOpcodes, &SensorCodesAlt},
    {541, Alt, 16, 1, &AltOpcodes, &SensorCodesAlt},
    {542, Alt, 16, 1, &AltOpcodes, &SensorCodesAlt},
    {543, Alt, 8, 1, &AltOpcodes, &SensorCodesAlt},
}};

}  // namespace

const BoardTypeInfo* FindBoardType(int32_t typeCode) {
    for (const BoardTypeInfo& info : Types) {
        if (info.typeCode == typeCode) return &info;
    }
    return nullptr;
}

std::span<const BoardTypeInfo> AllBoardTypes() { return Types; }

}  // namespace pelmora
