// Per-type command bytes and sensor codes.  Entry 0xFF marks a command or a
// sensor type that the board type does not support.
#pragma once

#include <array>
#include <cstdint>

namespace pelmora {

inline constexpr uint8_t Unsupported = 0xFF;
inline constexpr int OpcodeCount = 20;
inline constexpr int SensorTypeCount = 44;

using OpcodeTable = std::array<uint8_t, OpcodeCount>;
using SensorCodeTable = std::array<uint8_t, SensorTypeCount>;

// Entry numbers of the OpcodeTable.
enum Opcode : int {
    OpReadChannel = 0,  // not consulted: the command byte is the bare channel
    OpSetSensorType = 1,
    OpAmbientTemp = 4,
    OpFailMode = 5,
    OpGageTare = 6,
    OpReject50Hz = 7,
    OpReadGroup = 8,
    OpCalibrate = 10,
    OpExtended = 11,  // second byte: 0x04 identity, 0x05 version, 0x08 high speed
    OpGetGageCal = 12,
    OpSetGageCal = 13,
    OpGageZero = 14,
    OpGageSpan = 15,
    OpFilter = 16,
    OpLowPowerOn = 17,
    OpLowPowerOff = 18,
    OpCoefficients = 19,
};

// Second byte of the extended command.
inline constexpr uint8_t ExtProductId = 0x04;
inline constexpr uint8_t ExtFirmwareVersion = 0x05;
inline constexpr uint8_t ExtHiSpeed = 0x08;

// True when `byte`, meant as the command of `entry`, is the byte of another
// command in `table` (0xFF entries are no command): sent, it would run that
// command instead.
bool IsAnotherCommand(const OpcodeTable& table, int entry, uint8_t byte);

// Opcode columns.
extern const OpcodeTable StandardOpcodes;  // 210, 212..214, 320..323, 430, 431
extern const OpcodeTable Type211Opcodes;
extern const OpcodeTable AltOpcodes;       // 540..543
extern const OpcodeTable NullOpcodes;      // placeholder: all 0xFF

// Sensor code columns.
extern const SensorCodeTable SensorCodes210;    // 210, 214, 320..323
extern const SensorCodeTable SensorCodes212;    // 212, 213
extern const SensorCodeTable SensorCodes211;
extern const SensorCodeTable SensorCodesIoNet;  // 430, 431
extern const SensorCodeTable SensorCodesAlt;    // 540..543
extern const SensorCodeTable NullSensorCodes;   // placeholder: all 0xFF

}  // namespace pelmora
