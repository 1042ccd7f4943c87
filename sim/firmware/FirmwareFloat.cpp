/*
 * Converts between double and the processors' four-byte float. Encoding drops mantissa bits beyond
 * 24, so a value may come back slightly nearer zero.
 */
#include "sim/firmware/FirmwareFloat.h"

#include <cmath>

namespace pelmora::sim {

namespace {
constexpr uint32_t ImpliedBit = 0x800000;
constexpr int ExponentBias = 128;
constexpr int MantissaBits = 24;
constexpr uint8_t SignBit = 0x80;
}  // namespace

double FirmwareFloatValue(const FirmwareFloatBytes& b) {
    // The exponent byte alone decides zero; sign and mantissa bits are ignored.
    if (b[3] == 0) return 0.0;
    const uint32_t mantissa = ImpliedBit | static_cast<uint32_t>(b[2] & 0x7F) << 16 |
                              static_cast<uint32_t>(b[1]) << 8 | b[0];
    // The value is 0.mantissa x 2^(exponent - 128).
    const double magnitude = std::ldexp(static_cast<double>(mantissa), b[3] - ExponentBias - MantissaBits);
    return (b[2] & SignBit) != 0 ? -magnitude : magnitude;
}

FirmwareFloatBytes ToFirmwareFloat(double value) {
    if (value == 0.0 || std::isnan(value)) return {0, 0, 0, 0};
    const uint8_t sign = std::signbit(value) ? SignBit : 0;
    const FirmwareFloatBytes largest{0xFF, 0xFF, static_cast<uint8_t>(0x7F | sign), 0xFF};
    // Handled before frexp, which gives no defined exponent for an infinity.
    if (std::isinf(value)) return largest;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);  // 0.5 <= fraction < 1
    const int biased = exponent + ExponentBias;
    // A biased exponent of 0 is reserved for zero, so the smallest usable one is 1.
    if (biased <= 0) return {0, 0, 0, 0};
    if (biased > 0xFF) return largest;
    // The fraction is at least 0.5, so bit 23 is set and can be left out below: 1.0 becomes 00 00
    // 00 81.
    const auto mantissa = static_cast<uint32_t>(std::ldexp(fraction, MantissaBits));  // cut, not rounded
    return {static_cast<uint8_t>(mantissa & 0xFF), static_cast<uint8_t>(mantissa >> 8 & 0xFF),
            static_cast<uint8_t>((mantissa >> 16 & 0x7F) | sign), static_cast<uint8_t>(biased)};
}

}  // namespace pelmora::sim
