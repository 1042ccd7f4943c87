// What the processor of each board type knows: the commands it obeys and
// the byte that starts each of them, the sensor codes it understands, its
// channel count and, on an IoNet unit, how many board modules the unit
// holds.  These are the boards' own tables, kept apart from the library's
// on purpose: a simulated board that decoded with the library's tables
// would agree with any mistake in them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pelmora::sim {

// The most channels any board type has (type 211), and the groups of
// eight they make.
inline constexpr std::size_t MaxFirmwareChannels = 32;
inline constexpr std::size_t MaxFirmwareGroups = MaxFirmwareChannels / 8;

// Sensor types the boards tell apart, and the column entry of a type a
// board does not support.
inline constexpr std::size_t FirmwareSensorTypes = 44;
inline constexpr uint8_t NoSensorCode = 0xFF;

// The sensor type a board processor starts in after power-on or a reset.
inline constexpr std::size_t PowerOnSensorType = 2;

enum class FirmwareCommand : uint8_t {
    ReadChannel,
    SetSensorType,
    AmbientTemp,
    FailMode,
    GageTare,
    Reject50Hz,
    ReadGroup,
    Calibrate,
    Extended,
    GetGageCal,
    SetGageCal,
    GageZero,
    GageSpan,
    Filter,
    LowPowerOn,
    LowPowerOff,
    Coefficients,
};
inline constexpr std::size_t FirmwareCommandKinds = static_cast<std::size_t>(FirmwareCommand::Coefficients) + 1;

// A command a processor obeys and its first byte (before any channel or
// group number is ORed in).
struct CommandByte {
    FirmwareCommand command;
    uint8_t opcode;
};

using SensorCodeColumn = std::array<uint8_t, FirmwareSensorTypes>;

struct FirmwareModel {
    int16_t typeCode;
    int16_t channelCount;
    int16_t moduleCount;                   // board modules behind an IoNet unit; 1 elsewhere
    std::span<const CommandByte> commands;  // only what this processor obeys
    const SensorCodeColumn* sensorCodes;
    bool alternateSet;  // tare with a value, set-sensor-type with parameters
};

// The model of a board type code, or nullptr for a code no board has.
const FirmwareModel* FindFirmwareModel(int16_t typeCode);

}  // namespace pelmora::sim
