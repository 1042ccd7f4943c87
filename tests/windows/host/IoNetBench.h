// The bench behind the simulated IoNet unit that the Windows tests read
// through Wine: one value per channel, group, identity word, so that every
// reading tells which module and channel it came from.  Shared by the
// Linux program that serves the unit and the Windows program that checks
// what it read.
#pragma once

#include <cstdint>

namespace pelmora::wintest::bench {

inline constexpr int16_t UnitType = 431;
inline constexpr int ModuleCount = 2;
inline constexpr int ChannelsPerModule = 8;
inline constexpr int ChannelCount = ModuleCount * ChannelsPerModule;

// Raw count of board channel 0..15 (module = channel / 8).  Positive and
// negative counts, and values that differ in both bytes.
constexpr int16_t RawCount(int channel) {
    return static_cast<int16_t>(channel < ChannelsPerModule ? 1000 + 257 * channel : -300 - 129 * (channel - 8));
}

// Ambient temperature of each module's group of eight, tenths of a degree.
constexpr int16_t AmbientTenths(int module) { return static_cast<int16_t>(module == 0 ? 215 : -42); }

inline constexpr int16_t FirmwareVersion = 0x0123;
inline constexpr uint16_t UnitVersion = 0x0207;

}  // namespace pelmora::wintest::bench
