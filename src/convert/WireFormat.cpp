#include "convert/WireFormat.h"

#include <cmath>

namespace pelmora {

namespace {
// What the firmware's decoder yields for an exponent byte above 228.
constexpr double WireFloatHuge = 1.33e36;
}

double DecodeWireFloat(const WireFloatBytes& b) {
    if (b[3] < 28) return 0.0;
    const double sign = b[2] >= 128 ? -1.0 : 1.0;
    if (b[3] > 228) return sign * WireFloatHuge;
    const int32_t mantissa = ((b[2] | 0x80) << 16) | (b[1] << 8) | b[0];
    return sign * std::ldexp(static_cast<double>(mantissa), b[3] - 152);
}

WireFloatBytes EncodeWireFloat(double x) {
    // No wire form for NaN: send zero.  Magnitudes the exponent byte cannot
    // hold (2^127 and above, infinities) send the largest value of their sign
    // rather than a wrapped, meaningless exponent.
    if (std::isnan(x)) return {0, 0, 0, 0};
    int e = 0;
    const double m = std::frexp(std::fabs(x), &e);
    if (e < -127) return {0, 0, 0, 0};
    if (std::isinf(x) || e + 128 > 255) {
        return {0xFF, 0xFF, static_cast<uint8_t>(x > 0 ? 0x7F : 0xFF), 0xFF};
    }
    WireFloatBytes out{};
    out[0] = static_cast<uint8_t>(static_cast<int64_t>(m * 16777216.0) & 0xFF);
    out[1] = static_cast<uint8_t>(static_cast<int64_t>(m * 65536.0) & 0xFF);
    out[2] = static_cast<uint8_t>(static_cast<int64_t>(x > 0 ? m * 256.0 - 128.0 : m * 256.0) & 0xFF);
    out[3] = static_cast<uint8_t>(x != 0 ? e + 128 : 0);
    return out;
}

int16_t SaturateToInt16(double x) {
    if (x > 32767.0) return 32767;
    if (!(x >= -32768.0)) return -32768;
    return static_cast<int16_t>(x);
}

}  // namespace pelmora
