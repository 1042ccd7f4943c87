// Number formats inside commands and replies.
//
// WireFloat is the 4-byte float of the boards' firmware: a 24-bit mantissa
// with an implied leading one, a sign bit and an excess-128 exponent, in the
// byte order it travels:
//   byte 0  mantissa bits 7..0
//   byte 1  mantissa bits 15..8
//   byte 2  bit 7 sign (1 = negative), bits 6..0 mantissa bits 22..16
//   byte 3  exponent E; value = +-M x 2^(E - 152), M = 0x800000 | bits 22..0
// Encoding truncates the mantissa; nothing here rounds to nearest.  No
// operation here raises a floating-point exception, for any argument.
#pragma once

#include <array>
#include <cstdint>

namespace pelmora {

using WireFloatBytes = std::array<uint8_t, 4>;

double DecodeWireFloat(const WireFloatBytes& bytes);
WireFloatBytes EncodeWireFloat(double x);

// Double to signed 16-bit count: saturates at both ends, NaN gives -32768,
// the fraction is discarded.
int16_t SaturateToInt16(double x);

// SaturateToInt16(x / divisor) for a positive, finite divisor (a sensor
// type's units per count), without a quotient that could overflow.
int16_t SaturateQuotientToInt16(double x, double divisor);

}  // namespace pelmora
