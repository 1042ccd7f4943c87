// Arguments that no floating-point operation inside the library may raise
// an exception for, with the class of answer the library gives each: a NaN,
// a magnitude beyond every count and wire value (of either sign), or one
// too small for both.  Shared by the native tests and the Windows tests.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <limits>

namespace pelmora::hostile {

enum class Kind : uint8_t {
    NotANumber,    // counts give -32768, the wire value is zero
    HugePositive,  // counts give 32767, the wire value is the largest positive
    HugeNegative,  // counts give -32768, the wire value is the largest negative
    Tiny,          // counts give 0, the wire value is zero
};

struct Double {
    const char* name;
    double value;
    Kind kind;
};

inline constexpr std::array<Double, 17> Doubles{{
    {"quiet NaN", std::numeric_limits<double>::quiet_NaN(), Kind::NotANumber},
    {"negative quiet NaN", std::bit_cast<double>(uint64_t{0xFFF8'0000'0000'0000}), Kind::NotANumber},
    {"signalling NaN", std::bit_cast<double>(uint64_t{0x7FF4'0000'0000'0001}), Kind::NotANumber},
    {"+infinity", std::numeric_limits<double>::infinity(), Kind::HugePositive},
    {"-infinity", -std::numeric_limits<double>::infinity(), Kind::HugeNegative},
    {"1e300", 1e300, Kind::HugePositive},
    {"-1e300", -1e300, Kind::HugeNegative},
    {"largest double", std::numeric_limits<double>::max(), Kind::HugePositive},
    {"-largest double", -std::numeric_limits<double>::max(), Kind::HugeNegative},
    {"2^127", 0x1p127, Kind::HugePositive},
    {"smallest subnormal", std::numeric_limits<double>::denorm_min(), Kind::Tiny},
    {"-smallest subnormal", -std::numeric_limits<double>::denorm_min(), Kind::Tiny},
    {"largest subnormal", std::bit_cast<double>(uint64_t{0x000F'FFFF'FFFF'FFFF}), Kind::Tiny},
    {"smallest normal", std::numeric_limits<double>::min(), Kind::Tiny},
    {"1e-300", 1e-300, Kind::Tiny},
    {"2^-127", 0x1p-127, Kind::Tiny},
    {"-0.0", -0.0, Kind::Tiny},
}};

// The signed 16-bit count a value of this kind saturates or truncates to.
constexpr int16_t CountOf(Kind kind) {
    switch (kind) {
        case Kind::HugePositive: return 32767;
        case Kind::Tiny: return 0;
        case Kind::NotANumber:
        case Kind::HugeNegative: break;
    }
    return -32768;
}

// What a WireFloat written from a value of this kind reads back as.
constexpr double WireReadBackOf(Kind kind) {
    switch (kind) {
        case Kind::HugePositive: return 1.33e36;
        case Kind::HugeNegative: return -1.33e36;
        case Kind::NotANumber:
        case Kind::Tiny: break;
    }
    return 0.0;
}

}  // namespace pelmora::hostile
