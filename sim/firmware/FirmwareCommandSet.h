// How a board processor tells its commands apart: the first byte names the
// command (an opcode of the board's table column, often with a channel or
// group number ORed in), and the command's length follows from it, except
// for the alternate set's set-sensor-type command, whose sensor code says
// whether three 16-bit parameters follow.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "sim/firmware/FirmwareTables.h"

namespace pelmora::sim {

struct DecodedOpcode {
    FirmwareCommand command;
    uint8_t number;  // channel or group number ORed into the opcode; 0 for plain commands
};

class FirmwareCommandSet {
public:
    // The commands of `model` on a processor with `channelCount` channels
    // (an IoNet module has fewer than its unit's type).  On the alternate
    // set the tare carries a 16-bit value and the sensor codes of types 26
    // and 30 carry parameters.
    FirmwareCommandSet(const FirmwareModel& model, int16_t channelCount);

    // The command a first byte starts, or nothing for a byte the board
    // does not understand.
    std::optional<DecodedOpcode> Decode(uint8_t first) const;

    // Total length of the command whose first bytes are `soFar` (the first
    // byte must decode).  May grow as more bytes arrive.
    std::size_t Length(std::span<const uint8_t> soFar) const;

    // The groups whose ambient temperature can be asked, from group 0: on
    // type 211 (four groups, ambient at 0x60) the bytes of groups 2 and 3
    // are its standby commands (0x62, 0x63), which the board obeys instead.
    int16_t AmbientGroups() const;

    bool Alternate() const { return alternate; }
    // Sensor codes after which the alternate set-sensor-type command carries
    // three 16-bit parameters.
    bool CarriesParameters(uint8_t sensorCode) const;
    // Whether the code stands for some sensor type on this board.
    bool KnowsSensorCode(uint8_t sensorCode) const;

private:
    static constexpr int16_t NotObeyed = -1;

    std::array<int16_t, FirmwareCommandKinds> opcodes{};  // by command; NotObeyed where the processor has none
    const SensorCodeColumn& sensorCodes;
    int16_t channels;
    int16_t groups;
    bool alternate;
    uint8_t gainCode;         // sensor code of type 26 (gage with gain)
    uint8_t coefficientCode;  // sensor code of type 30 (coefficients)
};

}  // namespace pelmora::sim
