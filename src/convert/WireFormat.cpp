#include "src/convert/WireFormat.h"

#include "src/convert/FloatBits.h"

namespace pelmora {

namespace {

// What the firmware's decoder yields for an exponent byte above 228.
constexpr double WireFloatHuge = 1.33e36;
constexpr int WireExponentBias = 128;
constexpr int MantissaWidth = 24;  // with the implied leading one

// The bits of a double, in the two halves the WireFloat is made of, are
// moved with integer operations only: the encoding and decoding are exact,
// so no rounding and no floating-point state takes part.
constexpr int FractionShift = fp::FractionWidth - (MantissaWidth - 1);  // 29: double fraction to 23 bits

}  // namespace

double DecodeWireFloat(const WireFloatBytes& b) {
    if (b[3] < 28) return 0.0;
    const bool negative = b[2] >= 128;
    if (b[3] > 228) return negative ? -WireFloatHuge : WireFloatHuge;
    // M x 2^(E - 152) with 2^23 <= M < 2^24 is 1.f x 2^(E - 129): a normal
    // double for every E from 28 to 228, its fraction the 23 bits below M's
    // leading one.
    const uint64_t fraction = static_cast<uint64_t>((b[2] & 0x7F) << 16 | b[1] << 8 | b[0]) << FractionShift;
    const auto exponent = static_cast<uint64_t>(b[3] - (WireExponentBias + 1) + fp::ExponentBias);
    return std::bit_cast<double>((negative ? fp::SignBit : 0) | exponent << fp::FractionWidth | fraction);
}

WireFloatBytes EncodeWireFloat(double x) {
    // No wire form for NaN: send zero.
    if (fp::IsNaN(x)) return {0, 0, 0, 0};
    // The split |x| = m x 2^e with 0.5 <= m < 1: for a normal double, m has
    // the double's 53-bit significand (leading one included) and e is its
    // exponent plus one.  Zero and subnormal numbers lie below 2^-127.
    const int biased = fp::BiasedExponent(x);
    const int e = biased - (fp::ExponentBias - 1);
    if (biased == 0 || e < -127) return {0, 0, 0, 0};
    // Magnitudes the exponent byte cannot hold (2^127 and above, infinities)
    // send the largest value of their sign rather than a wrapped, meaningless
    // exponent.
    const bool negative = fp::IsNegative(x);
    if (!fp::IsFinite(x) || e + WireExponentBias > 255) {
        return {0xFF, 0xFF, static_cast<uint8_t>(negative ? 0xFF : 0x7F), 0xFF};
    }
    // m x 2^24, m x 2^16 and m x 2^8 with their fractions discarded are the
    // significand's top 24, 16 and 8 bits; the top bit of byte 2 is m's
    // leading one, which the sign replaces.
    const uint64_t significand = (fp::BitsOf(x) & fp::FractionBits) | uint64_t{1} << fp::FractionWidth;
    const auto top8 = static_cast<uint8_t>(significand >> (fp::FractionWidth - 7));
    return {
        static_cast<uint8_t>(significand >> FractionShift),
        static_cast<uint8_t>(significand >> (FractionShift + 8)),
        static_cast<uint8_t>(negative ? top8 : top8 - 128),
        static_cast<uint8_t>(e + WireExponentBias),
    };
}

int16_t SaturateToInt16(double x) {
    // A NaN first: an ordered comparison with it raises the invalid-operation
    // exception.  Past that, the comparisons and the conversion raise nothing.
    if (fp::IsNaN(x)) return -32768;
    if (x > 32767.0) return 32767;
    if (x < -32768.0) return -32768;
    return static_cast<int16_t>(x);
}

int16_t SaturateQuotientToInt16(double x, double divisor) {
    if (fp::IsNaN(x)) return -32768;
    // A quotient of 65536 or more saturates anyway; it is not formed, since it
    // could overflow the double range (an exception of its own).
    if (!(fp::Magnitude(x) < 65536.0 * divisor)) return fp::IsNegative(x) ? -32768 : 32767;
    return SaturateToInt16(x / divisor);
}

}  // namespace pelmora
