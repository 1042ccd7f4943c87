// The 4-byte float of the board processors, as they read and write it:
//   byte 0  mantissa bits 7..0
//   byte 1  mantissa bits 15..8
//   byte 2  bit 7 sign, bits 6..0 mantissa bits 22..16 (bit 23 is implied)
//   byte 3  exponent, excess 128, with the binary point left of bit 23;
//           exponent 0 is the number zero
// The processors cut a mantissa to 24 bits; they do not round.
#pragma once

#include <array>
#include <cstdint>

namespace pelmora::sim {

using FirmwareFloatBytes = std::array<uint8_t, 4>;

double FirmwareFloatValue(const FirmwareFloatBytes& bytes);
// Magnitudes below the exponent range give zero, above it the largest
// float of the same sign; NaN gives zero.
FirmwareFloatBytes ToFirmwareFloat(double value);

}  // namespace pelmora::sim
