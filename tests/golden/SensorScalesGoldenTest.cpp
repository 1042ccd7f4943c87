// The engineering scale of all 44 sensor types and the two linearisation
// curves, written out here from the sensors' characteristics and checked
// against the library's conversion.  The curves' 512 points are rebuilt
// here from their breakpoints, independently of the library's own tables.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "src/convert/LinearisationTable.h"
#include "src/convert/SensorTypeTable.h"
#include "pelmora.h"
#include "tests/support/LoadedLibrary.h"

namespace pelmora::test {
namespace {

// Units per count of sensor types 0..43.
constexpr std::array<double, 44> UnitsPerCount{
    0.001,  0.0005, 0.0005, 0.0002, 0.0001, 0.02, 0.005, 0.01, 0.1,    0.11,    // 0..9
    0.1,    0.17,   0.1,    0.15,   0.1,    0.6,  0.1,   0.5,  0.1,    0.1,     // 10..19
    0.05,   0.1,    0.05,   0.02,   0.01,   0.01, 1.0,   0.02, 0.125,  31.0,    // 20..29
    1.0,    1.0,    0.1,    0.1,    0.1,    0.01, 0.05,  0.01, 0.0125, 0.0125,  // 30..39
    0.01,   0.1,    0.125,  0.125,                                              // 40..43
};

class GoldenScales : public LoadedLibrary {};

// A plain type's value is the signed count times its scale, formed in
// double precision: exactly that product, for counts of both signs.
TEST_F(GoldenScales, PlainTypesMultiplyTheCountByTheirScale) {
    for (int32_t t = 0; t < 42; ++t) {
        for (int32_t raw : {1000, -3, 1, 32767, -32768}) {
            EXPECT_EQ(DiagFunc0(0, t, raw), raw * UnitsPerCount[static_cast<std::size_t>(t)])
                << "sensor type " << t << ", raw " << raw;
        }
    }
}

// The scale Calibrate divides by, which the curve types have as well.  The
// conversion tells the plain scales from the curves by the type number
// alone: the curves are the last rows, from FirstCurveType on, and only they.
TEST_F(GoldenScales, EveryRowCarriesItsScaleAndOnlyTheCurveTypesACurve) {
    EXPECT_EQ(FirstCurveType, 42);
    for (int16_t t = 0; t < 44; ++t) {
        const SensorTypeRow& row = SensorTypeOf(t);
        EXPECT_EQ(row.unitsPerCount, UnitsPerCount[static_cast<std::size_t>(t)]) << "sensor type " << t;
        const LinearisationTable* curve = t == 42 ? &CurveA() : t == 43 ? &CurveB() : nullptr;
        EXPECT_EQ(row.linearisation, curve) << "sensor type " << t;
    }
}

struct Breakpoint {
    double count;
    double value;
};

struct TellingPoint {
    std::size_t k;
    double value;  // as far as its digits go
};

struct Curve {
    const char* name;
    int16_t sensorType;
    const LinearisationTable& (*table)();
    std::span<const Breakpoint> breakpoints;
    double firstCount;  // c0
    double width;       // S counts
    double indexScale;  // 32767 / S, to 15 significant digits
    double indexOffset;  // 0.5 - c0 x 32767 / S, to 15 significant digits
    std::span<const TellingPoint> tellingPoints;
};

constexpr Breakpoint CurveABreakpoints[] = {
    {6328, -50}, {6808, -35}, {6976, -30}, {7136, -25}, {7304, -20}, {7480, -15},
    {7648, -10}, {8176, 5},   {8912, 25},  {9680, 45},  {10280, 60}, {10696, 70},
};

constexpr Breakpoint CurveBBreakpoints[] = {
    {6741.6, -40},  {6900.0, -35},  {7372.8, -20},  {7529.6, -15},  {7687.2, -10},
    {7843.2, -5},   {8000.0, 0},    {8468.0, 15},   {8623.2, 20},   {8776.0, 25},
    {8933.6, 30},   {9088.8, 35},   {9552.0, 50},   {10012.8, 65},  {10624.0, 85},
    {11080.0, 100}, {11231.2, 105}, {11383.2, 110}, {11533.6, 115}, {11684.8, 120},
};

constexpr TellingPoint CurveATellingPoints[] = {
    {0, -50.0}, {1, -49.7333984375}, {56, -35.0703125}, {510, 69.58984375}, {511, 69.794921875},
};

constexpr TellingPoint CurveBTellingPoints[] = {
    {0, -40.0}, {1, -39.6952434501262}, {510, 119.361462466931}, {511, 119.680731233466},
};

const Curve Curves[] = {
    {"curve A", 42, &CurveA, CurveABreakpoints, 6328, 4368, 7.50160256410256, -47469.641025641, CurveATellingPoints},
    {"curve B", 43, &CurveB, CurveBBreakpoints, 6741.6, 4943.2, 6.62870205534876, -44687.5577763392,
     CurveBTellingPoints},
};

// The characteristic between its breakpoints, straight from the list.
double Characteristic(std::span<const Breakpoint> bps, double count) {
    for (std::size_t i = 0; i + 1 < bps.size(); ++i) {
        const Breakpoint& a = bps[i];
        const Breakpoint& b = bps[i + 1];
        if (count <= b.count) return a.value + (b.value - a.value) * (count - a.count) / (b.count - a.count);
    }
    return bps.back().value;
}

// Point k is the characteristic at c0 + k S / 512.
std::vector<double> Points(const Curve& curve) {
    std::vector<double> points;
    for (int k = 0; k < 512; ++k) {
        points.push_back(Characteristic(curve.breakpoints, curve.firstCount + k * curve.width / 512));
    }
    return points;
}

// The value at table index i: point i / 64 and 1/64 of the way to the
// next for each of the i mod 64 remaining steps.
double AtIndex(const std::vector<double>& points, int index) {
    const auto s = static_cast<std::size_t>(index / 64);
    return points[s] + (points[s + 1] - points[s]) * (index % 64) / 64.0;
}

// Two rebuilds of one point agree to far better than this; any change of
// a breakpoint, of c0 or of S moves some point by far more.
constexpr double PointTolerance = 1e-9;

TEST(GoldenCurves, HeadersAreTheFifteenDigitConstants) {
    for (const Curve& c : Curves) {
        EXPECT_EQ(c.table().indexScale, c.indexScale) << c.name;
        EXPECT_EQ(c.table().indexOffset, c.indexOffset) << c.name;
    }
}

TEST(GoldenCurves, EveryPointLiesOnTheCharacteristic) {
    for (const Curve& c : Curves) {
        const std::vector<double> expected = Points(c);
        // The rebuild here is itself held to the curve's telling points.
        for (const TellingPoint& p : c.tellingPoints) {
            ASSERT_NEAR(expected[p.k], p.value, 1e-12) << c.name << " rebuilt point " << p.k;
        }
        for (std::size_t k = 0; k < expected.size(); ++k) {
            EXPECT_NEAR(c.table().points[k], expected[k], PointTolerance) << c.name << " point " << k;
        }
    }
}

// Counts at and beyond both ends of each curve, with the table index they
// land on: the half-step offset, truncation toward zero, and the clamp to
// index 32703 (the last point itself is never reached).
TEST_F(GoldenScales, CountsLandOnTheirTableIndexes) {
    struct Case {
        int16_t sensorType;
        int32_t raw;
        int index;
    };
    const Case cases[] = {
        {42, 6328, 0},       // x = 0.5
        {42, 6000, 0},
        {42, 0, 0},          // x about -47469
        {42, -32768, 0},
        {42, 8000, 12543},   // x about 12543.18
        {42, 10000, 27546},
        {42, 10696, 32703},  // x = 32767.5
        {42, 11000, 32703},
        {42, 20000, 32703},  // x about 102562
        {42, 32767, 32703},
        {43, 6741, 0},       // x about -3.48
        {43, 6742, 3},
        {43, 8000, 8342},
        {43, 20000, 32703},
        {43, -32768, 0},
        {43, 32767, 32703},
    };
    for (const Case& c : cases) {
        const Curve& curve = c.sensorType == Curves[0].sensorType ? Curves[0] : Curves[1];
        EXPECT_NEAR(DiagFunc0(0, c.sensorType, c.raw), AtIndex(Points(curve), c.index), PointTolerance)
            << "sensor type " << c.sensorType << ", raw " << c.raw << ", index " << c.index;
    }
}

}  // namespace
}  // namespace pelmora::test
