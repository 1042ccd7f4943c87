// A double looked at through its bits.  None of these uses a floating-point
// instruction, so none raises an exception or sets a flag, whatever the
// argument (a signalling NaN included) and whatever exceptions the calling
// program has unmasked.  The library classifies every double it is given
// this way before it compares, divides or converts it.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

namespace pelmora::fp {

inline constexpr uint64_t SignBit = 0x8000'0000'0000'0000u;
inline constexpr uint64_t ExponentBits = 0x7FF0'0000'0000'0000u;
inline constexpr uint64_t FractionBits = 0x000F'FFFF'FFFF'FFFFu;
inline constexpr int FractionWidth = 52;
inline constexpr int ExponentBias = 1023;

constexpr uint64_t BitsOf(double x) { return std::bit_cast<uint64_t>(x); }

constexpr bool IsNaN(double x) { return (BitsOf(x) & ~SignBit) > ExponentBits; }
constexpr bool IsFinite(double x) { return (BitsOf(x) & ExponentBits) != ExponentBits; }
constexpr bool IsNegative(double x) { return (BitsOf(x) & SignBit) != 0; }
constexpr double Magnitude(double x) { return std::bit_cast<double>(BitsOf(x) & ~SignBit); }

// The exponent field as stored: 0 for zero and subnormal numbers, 2047 for
// infinities and NaNs.
constexpr int BiasedExponent(double x) { return static_cast<int>((BitsOf(x) & ExponentBits) >> FractionWidth); }

// Equality of two numbers, false when either is a NaN (which an equality
// test of the processor would report quietly, but not for a signalling NaN).
constexpr bool EqualNumbers(double a, double b) { return !IsNaN(a) && !IsNaN(b) && a == b; }

// x with its fraction discarded (toward zero) as a 64-bit integer; none when
// x is not finite or lies outside -2^63 .. 2^63.  On 32-bit x86 the
// compiler's own conversion to 64 bits would run on the x87 unit.
constexpr std::optional<int64_t> TruncateToInt64(double x) {
    const int exponent = BiasedExponent(x) - ExponentBias;  // |x| = 1.f x 2^exponent
    if (exponent < 0) return 0;                             // |x| < 1, zero and subnormals
    if (exponent >= 63) {
        // -2^63 is the one value this far out that fits.
        if (BitsOf(x) == (SignBit | static_cast<uint64_t>(63 + ExponentBias) << FractionWidth)) return INT64_MIN;
        return std::nullopt;
    }
    const uint64_t significand = (BitsOf(x) & FractionBits) | uint64_t{1} << FractionWidth;
    const uint64_t whole = exponent <= FractionWidth ? significand >> (FractionWidth - exponent)
                                                     : significand << (exponent - FractionWidth);
    return IsNegative(x) ? -static_cast<int64_t>(whole) : static_cast<int64_t>(whole);
}

}  // namespace pelmora::fp
