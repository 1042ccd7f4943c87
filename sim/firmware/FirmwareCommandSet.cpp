/*
 * Splits a command's first byte into a command and a channel or group number, and works out how
 * many bytes the command takes. The constructor spreads the model's command list into an array
 * indexed by command, and Decode tries the entries in table order against it. Length and
 * AmbientGroups both build on Decode, so they follow the same precedence between overlapping
 * bytes. The methods change nothing after construction.
 */
#include "sim/firmware/FirmwareCommandSet.h"

#include <array>

namespace pelmora::sim {

namespace {

enum class Addressing : uint8_t { Plain, Channel, Group };

struct Entry {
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
    {Reject50Hz, Plain, 1},
    {LowPowerOn, Plain, 1},
    {LowPowerOff, Plain, 1},
    {ReadChannel, Channel, 1},
    {SetSensorType, Channel, 2},
    {AmbientTemp, Group, 1},
    {FailMode, Group, 2},
    {GageTare, Channel, 1},
    {ReadGroup, Group, 1},
    {Calibrate, Channel, 4},      // mode, count high byte first
    {Extended, Channel, 3},       // function, parameter
    {GetGageCal, Channel, 1},
    {SetGageCal, Channel, 7},     // float value, word low byte first
    {GageZero, Channel, 1},
    {GageSpan, Channel, 3},
    {Filter, Channel, 2},
    {Coefficients, Channel, 13},  // three floats
}};

constexpr uint8_t AltTareLength = 3;            // tare value, high byte first
constexpr uint8_t AltParameterisedLength = 8;   // code, then three 16-bit parameters
constexpr std::size_t GainSensorType = 26;
constexpr std::size_t CoefficientSensorType = 30;

std::size_t IndexOf(FirmwareCommand command) { return static_cast<std::size_t>(command); }

// Entries has a row for every command, so a command that came from Decode is found and Length can
// use the pointer without a test.
const Entry* FindEntry(FirmwareCommand command) {
    for (const Entry& e : Entries) {
        if (e.command == command) return &e;
    }
    return nullptr;
}

}  // namespace

// Keeps a reference to the model's sensor code column, which must outlive this object. Groups are
// whole eights of channels: 16 channels make 2.
FirmwareCommandSet::FirmwareCommandSet(const FirmwareModel& model, int16_t channelCount)
    : sensorCodes(*model.sensorCodes),
      channels(channelCount),
      groups(static_cast<int16_t>(channelCount >> 3)),
      alternate(model.alternateSet),
      gainCode(sensorCodes[GainSensorType]),
      coefficientCode(sensorCodes[CoefficientSensorType]) {
    // The array is wider than a byte so that -1 can mark a missing command; 0x00 is a real opcode,
    // that of ReadChannel.
    opcodes.fill(NotObeyed);
    for (const CommandByte& c : model.commands) opcodes[IndexOf(c.command)] = c.opcode;
}

std::optional<DecodedOpcode> FirmwareCommandSet::Decode(uint8_t first) const {
    for (const Entry& e : Entries) {
        if (opcodes[IndexOf(e.command)] == NotObeyed) continue;
        const auto op = static_cast<uint8_t>(opcodes[IndexOf(e.command)]);
        if (e.addressing == Plain) {
            if (first == op) return DecodedOpcode{e.command, 0};
            continue;
        }
        // All opcode bits must be present, and what remains is the number. The mask alone is not
        // enough: on a standard board with 8 channels 0x75 also contains 0x10, but that leaves
        // 0x65, far over the limit, so the search goes on until 0x70 leaves channel 5.
        if ((first & op) != op) continue;
        const auto number = static_cast<uint8_t>(first & ~op);
        const int16_t limit = e.addressing == Channel ? channels : groups;
        if (number < limit) return DecodedOpcode{e.command, number};
    }
    return std::nullopt;
}

int16_t FirmwareCommandSet::AmbientGroups() const {
    const int16_t op = opcodes[IndexOf(AmbientTemp)];
    if (op == NotObeyed) return 0;
    int16_t readable = 0;
    // Stops at the first byte that decodes to something else, so the result is an unbroken run
    // from group 0.
    while (readable < groups) {
        const std::optional<DecodedOpcode> d = Decode(static_cast<uint8_t>(op | readable));
        if (!d || d->command != AmbientTemp || d->number != readable) break;
        ++readable;
    }
    return readable;
}

bool FirmwareCommandSet::CarriesParameters(uint8_t sensorCode) const {
    // An unsupported type has NoSensorCode in its column, so without that test the byte 0xFF could
    // match a gain or coefficient entry that does not exist.
    return alternate && sensorCode != NoSensorCode && (sensorCode == gainCode || sensorCode == coefficientCode);
}

bool FirmwareCommandSet::KnowsSensorCode(uint8_t sensorCode) const {
    if (sensorCode == NoSensorCode) return false;
    for (uint8_t code : sensorCodes) {
        if (code == sensorCode) return true;
    }
    return false;
}

std::size_t FirmwareCommandSet::Length(std::span<const uint8_t> soFar) const {
    if (soFar.empty()) return 1;
    const std::optional<DecodedOpcode> decoded = Decode(soFar[0]);
    if (!decoded) return 1;
    const Entry* entry = FindEntry(decoded->command);
    std::size_t length = entry->length;
    if (alternate && decoded->command == GageTare) length = AltTareLength;
    // The answer is 2 until the sensor code has arrived and may then become 8, so a caller must
    // ask again after the second byte.
    if (decoded->command == SetSensorType && soFar.size() >= 2 && CarriesParameters(soFar[1])) {
        length = AltParameterisedLength;
    }
    return length;
}

}  // namespace pelmora::sim
