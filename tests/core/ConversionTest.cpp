// Raw counts to engineering units: the plain scales and both curves.  The
// curves' headers and points are held to their published values in
// tests/golden/SensorScalesGoldenTest.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "src/convert/LinearisationTable.h"
#include "src/convert/SensorTypeTable.h"

namespace pelmora {
namespace {

// The value as printed with 15 significant digits, the precision the
// curves' reference values are given in.
std::string Digits(double v) {
    // With 15 significant digits the longest text is 22 characters, a sign, a point and a
    // three-digit exponent included, so nothing is cut off.
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

TEST(Conversion, PlainScalesMultiplyTheSignedCount) {
    struct Case { int16_t type; int16_t raw; double expected; };
    const Case cases[] = {
        {0, 1000, 1.0}, {29, -2, -62.0}, {26, 32767, 32767.0}, {2, 2000, 1.0},
        {28, 8000, 1000.0}, {9, -32768, -3604.48}, {41, 7, 0.7},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ConvertToUnits(c.type, c.raw), c.expected) << "type " << c.type << " raw " << c.raw;
    }
}

TEST(Conversion, CurvesAreMonotonicThroughEveryBreakpointSegment) {
    for (const LinearisationTable* curve : {&CurveA(), &CurveB()}) {
        for (std::size_t k = 1; k < curve->points.size(); ++k) {
            // Strictly less, so two equal neighbours fail as well: a flat segment would give
            // different counts the same reading.
            EXPECT_LT(curve->points[k - 1], curve->points[k]) << "point " << k;
        }
    }
}

TEST(Conversion, LinearisedTypesInterpolateAndSaturate) {
    // Expected values as far as their digits go: the tolerance is half a
    // unit of the last digit given.
    struct Case { int16_t type; int16_t raw; double expected; double tolerance; };
    // A tolerance of 0 demands the exact value, used where the curve stops at its first point.
    const Case cases[] = {
        {42, 6328, -50.0, 0},      {42, 6000, -50.0, 0},        {42, 0, -50.0, 0},       {42, -32768, -50.0, 0},
        {42, 8000, -0.000236, 5e-7}, {42, 10000, 52.99758, 5e-6},
        {42, 10696, 69.79172, 5e-6}, {42, 11000, 69.79172, 5e-6}, {42, 20000, 69.79172, 5e-6},
        {43, 6741, -40.0, 0},      {43, 6742, -39.98571, 5e-6}, {43, 8000, 0.001256, 5e-7},
        {43, 20000, 119.6757, 5e-5}, {43, -32768, -40.0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ConvertToUnits(c.type, c.raw), c.expected, c.tolerance) << "type " << c.type << " raw " << c.raw;
    }
    // The upper limit lies 63/64 of the way through the last segment, not on the last point:
    // 69.58984375 + 63/64 * 0.205078125 is 69.7917175292969.
    EXPECT_EQ(Digits(ConvertToUnits(42, 32767)), "69.7917175292969");
    EXPECT_EQ(Digits(ConvertToUnits(43, 32767)), "119.675742658989");
}

TEST(Conversion, TypeOutsideTheTableGivesZero) {
    // -1 and 44 lie directly outside the valid types 0 to 43. The count is nonzero, so the 0.0 can
    // only come from the rejected type.
    for (int16_t type : {int16_t{-1}, int16_t{44}, int16_t{32767}, int16_t{-32768}}) {
        EXPECT_EQ(ConvertToUnits(type, 1000), 0.0) << type;
    }
}

}  // namespace
}  // namespace pelmora
