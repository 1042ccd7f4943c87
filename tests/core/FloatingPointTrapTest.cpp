// Conversions and wire formats with the invalid-operation, division-by-zero
// and overflow exceptions unmasked, as a host program may call the library:
// no argument raises one, and each gives the answer it gives with every
// exception masked.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "src/convert/SensorTypeTable.h"
#include "src/convert/WireFormat.h"
#include "tests/support/FpTraps.h"
#include "tests/support/HostileDoubles.h"

namespace pelmora {
namespace {

using test::RunsWithoutFpTrap;

// Every sensor type number from -2 to 45 and both ends of the 16-bit range,
// with every raw count.
std::vector<uint64_t> EveryConversion() {
    std::vector<uint64_t> bits;
    for (int type : {-32768, -2, -1, 0, 1, 2, 26, 28, 29, 41, 42, 43, 44, 45, 32767}) {
        for (int raw = -32768; raw <= 32767; ++raw) {
            bits.push_back(std::bit_cast<uint64_t>(ConvertToUnits(static_cast<int16_t>(type), static_cast<int16_t>(raw))));
        }
    }
    return bits;
}

TEST(FloatingPointTraps, EveryConversionRunsUntrappedWithTheSameResults) {
    const std::vector<uint64_t> masked = EveryConversion();
    std::vector<uint64_t> unmasked;
    EXPECT_TRUE(RunsWithoutFpTrap([&] { unmasked = EveryConversion(); }));
    EXPECT_EQ(unmasked, masked);
}

TEST(FloatingPointTraps, HostileDoublesSaturateEncodeAndDivideWithoutATrap) {
    for (const hostile::Double& h : hostile::Doubles) {
        SCOPED_TRACE(h.name);
        int16_t saturated = 0;
        WireFloatBytes encoded{};
        std::vector<int16_t> quotients;
        EXPECT_TRUE(RunsWithoutFpTrap([&] {
            saturated = SaturateToInt16(h.value);
            encoded = EncodeWireFloat(h.value);
            // Calibrate's count: the smallest, a middling and the largest scale.
            for (double unitsPerCount : {0.0001, 0.125, 31.0}) {
                quotients.push_back(SaturateQuotientToInt16(h.value, unitsPerCount));
            }
        }));
        EXPECT_EQ(saturated, hostile::CountOf(h.kind));
        EXPECT_EQ(quotients, std::vector<int16_t>(3, hostile::CountOf(h.kind)));
        EXPECT_EQ(std::bit_cast<uint64_t>(DecodeWireFloat(encoded)),
                  std::bit_cast<uint64_t>(hostile::WireReadBackOf(h.kind)));
    }
}

TEST(FloatingPointTraps, EveryExponentAndSignDecodesWithoutATrap) {
    std::vector<double> masked;
    std::vector<double> unmasked;
    const auto decodeAll = [](std::vector<double>& out) {
        for (int exponent = 0; exponent < 256; ++exponent) {
            for (int high = 0; high < 256; ++high) {
                out.push_back(DecodeWireFloat({0xA5, 0x5A, static_cast<uint8_t>(high), static_cast<uint8_t>(exponent)}));
            }
        }
    };
    decodeAll(masked);
    EXPECT_TRUE(RunsWithoutFpTrap([&] { decodeAll(unmasked); }));
    EXPECT_EQ(unmasked, masked);
}

// The check itself: an operation that does raise one is caught.
// (An ordered comparison with a NaN raises it where the compiler uses a
// signalling compare, as GCC does; clang's quiet compare does not, so the
// invalid operation here is the square root of -1, the same on both.)
TEST(FloatingPointTraps, AnInvalidOperationAndADivisionByZeroAreCaught) {
    volatile double minusOne = -1.0;
    EXPECT_FALSE(RunsWithoutFpTrap([&] {
        volatile double root = std::sqrt(minusOne);
        (void)root;
    }));
    volatile double zero = 0.0;
    EXPECT_FALSE(RunsWithoutFpTrap([&] {
        volatile double q = 1.0 / zero;
        (void)q;
    }));
}

}  // namespace
}  // namespace pelmora
