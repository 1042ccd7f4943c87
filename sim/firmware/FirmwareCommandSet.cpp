#include "firmware/FirmwareCommandSet.h"

#include <array>

namespace pelmora::sim {

namespace {

enum class Addressing : uint8_t { Plain, Channel, Group };

struct Entry {
    int opcodeEntry;
    FirmwareCommand command;
    Addressing addressing;
    uint8_t length;  // bytes of the standard form, first byte included
};

using enum FirmwareCommand;
using enum Addressing;

// Plain commands come first: on a board with four groups a group number
// ORed into an opcode can reach the byte of a plain command, and the board
// obeys the plain command.
constexpr std::array<Entry, 17> Entries{{
    {OpReject50Hz, Reject50Hz, Plain, 1},
    {OpLowPowerOn, LowPowerOn, Plain, 1},
    {OpLowPowerOff, LowPowerOff, Plain, 1},
    {OpReadChannel, ReadChannel, Channel, 1},
    {OpSetSensorType, SetSensorType, Channel, 2},
    {OpAmbientTemp, AmbientTemp, Group, 1},
    {OpFailMode, FailMode, Group, 2},
    {OpGageTare, GageTare, Channel, 1},
    {OpReadGroup, ReadGroup, Group, 1},
    {OpCalibrate, Calibrate, Channel, 4},    // mode, count high byte first
    {OpExtended, Extended, Channel, 3},      // function, parameter
    {OpGetGageCal, GetGageCal, Channel, 1},
    {OpSetGageCal, SetGageCal, Channel, 7},  // WireFloat value, word low byte first
    {OpGageZero, GageZero, Channel, 1},
    {OpGageSpan, GageSpan, Channel, 3},
    {OpFilter, Filter, Channel, 2},
    {OpCoefficients, Coefficients, Channel, 13},  // three WireFloats
}};

constexpr uint8_t AltTareLength = 3;            // tare value, high byte first
constexpr uint8_t AltParameterisedLength = 8;   // code, then three 16-bit parameters
constexpr int GainSensorType = 26;
constexpr int CoefficientSensorType = 30;

const Entry* FindEntry(FirmwareCommand command) {
    for (const Entry& e : Entries) {
        if (e.command == command) return &e;
    }
    return nullptr;
}

}  // namespace

FirmwareCommandSet::FirmwareCommandSet(const OpcodeTable& opcodes, const SensorCodeTable& sensorCodes,
                                       int16_t channelCount, bool alternateSet)
    : ops(opcodes),
      channels(channelCount),
      groups(static_cast<int16_t>(channelCount >> 3)),
      alternate(alternateSet),
      gainCode(sensorCodes[GainSensorType]),
      coefficientCode(sensorCodes[CoefficientSensorType]) {}

std::optional<DecodedOpcode> FirmwareCommandSet::Decode(uint8_t first) const {
    for (const Entry& e : Entries) {
        const uint8_t op = ops[static_cast<std::size_t>(e.opcodeEntry)];
        if (op == Unsupported) continue;
        if (e.addressing == Plain) {
            if (first == op) return DecodedOpcode{e.command, 0};
            continue;
        }
        if ((first & op) != op) continue;
        const auto number = static_cast<uint8_t>(first & ~op);
        const int16_t limit = e.addressing == Channel ? channels : groups;
        if (number < limit) return DecodedOpcode{e.command, number};
    }
    return std::nullopt;
}

bool FirmwareCommandSet::CarriesParameters(uint8_t sensorCode) const {
    return alternate && sensorCode != Unsupported && (sensorCode == gainCode || sensorCode == coefficientCode);
}

std::size_t FirmwareCommandSet::Length(std::span<const uint8_t> soFar) const {
    if (soFar.empty()) return 1;
    const std::optional<DecodedOpcode> decoded = Decode(soFar[0]);
    if (!decoded) return 1;
    const Entry* entry = FindEntry(decoded->command);
    std::size_t length = entry->length;
    if (alternate && decoded->command == GageTare) length = AltTareLength;
    if (decoded->command == SetSensorType && soFar.size() >= 2 && CarriesParameters(soFar[1])) {
        length = AltParameterisedLength;
    }
    return length;
}

}  // namespace pelmora::sim
