// The engineering scale of all 44 sensor types and the two linearisation
// curves, as the sensors' data sheets give them, checked against the
// library's conversion.  The curve readings are the data sheets' rule worked
// out beforehand (points from the breakpoints, index, interpolation) and
// written down as numbers: nothing here rebuilds a curve.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <span>

#include "src/convert/LinearisationTable.h"
#include "src/convert/SensorTypeTable.h"
#include "pelmora.h"
#include "tests/support/LoadedLibrary.h"

namespace pelmora::test {
namespace {

// Engineering units per raw count, one row per sensor type.
struct Scale {
    int16_t sensorType;
    double unitsPerCount;
};
constexpr std::array<Scale, 44> Scales{{
    {0, 0.001},   {1, 0.0005},  {2, 0.0005},  {3, 0.0002},  {4, 0.0001},   {5, 0.02},     {6, 0.005},
    {7, 0.01},    {8, 0.1},     {9, 0.11},    {10, 0.1},    {11, 0.17},    {12, 0.1},     {13, 0.15},
    {14, 0.1},    {15, 0.6},    {16, 0.1},    {17, 0.5},    {18, 0.1},     {19, 0.1},     {20, 0.05},
    {21, 0.1},    {22, 0.05},   {23, 0.02},   {24, 0.01},   {25, 0.01},    {26, 1.0},     {27, 0.02},
    {28, 0.125},  {29, 31.0},   {30, 1.0},    {31, 1.0},    {32, 0.1},     {33, 0.1},     {34, 0.1},
    {35, 0.01},   {36, 0.05},   {37, 0.01},   {38, 0.0125}, {39, 0.0125},  {40, 0.01},    {41, 0.1},
    {42, 0.125},  {43, 0.125},
}};

TEST(GoldenScaleTable, HasOneRowPerSensorTypeInOrder) {
    for (std::size_t t = 0; t < Scales.size(); ++t) EXPECT_EQ(Scales[t].sensorType, static_cast<int16_t>(t));
}

class GoldenScales : public LoadedLibrary {};

// A plain type's value is the signed count times its scale, formed in
// double precision: exactly that product, for counts of both signs.
TEST_F(GoldenScales, PlainTypesMultiplyTheCountByTheirScale) {
    for (const Scale& s : std::span(Scales).first(42)) {
        for (int32_t raw : {1000, -3, 1, 32767, -32768}) {
            EXPECT_EQ(DiagFunc0(0, s.sensorType, raw), raw * s.unitsPerCount)
                << "sensor type " << s.sensorType << ", raw " << raw;
        }
    }
}

// A few products worked out by hand, for the scales that are no power of
// two (where a wrong digit would still give a plausible reading).
TEST_F(GoldenScales, PlainReadingsWorkedOutByHand) {
    struct Case {
        int16_t sensorType;
        int32_t raw;
        double expected;
    };
    const Case cases[] = {
        {0, 1000, 1.0},     {9, 1000, 110.0},    {11, -200, -34.0}, {13, 40, 6.0},     {15, 5, 3.0},
        {29, -2, -62.0},    {38, 800, 10.0},     {3, 5000, 1.0},    {4, -10000, -1.0}, {26, 32767, 32767.0},
        {28, 8000, 1000.0}, {6, -32768, -163.84}, {17, 3, 1.5},     {27, 150, 3.0},    {41, 7, 0.7},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(DiagFunc0(0, c.sensorType, c.raw), c.expected) << "sensor type " << c.sensorType;
    }
}

// The scale Calibrate divides by, which the curve types have as well.  The
// conversion tells the plain scales from the curves by the type number
// alone: the curves are the last rows, from FirstCurveType on, and only they.
TEST_F(GoldenScales, EveryRowCarriesItsScaleAndOnlyTheCurveTypesACurve) {
    EXPECT_EQ(FirstCurveType, 42);
    for (const Scale& s : Scales) {
        const SensorTypeRow& row = SensorTypeOf(s.sensorType);
        EXPECT_EQ(row.unitsPerCount, s.unitsPerCount) << "sensor type " << s.sensorType;
        const LinearisationTable* curve = s.sensorType == 42 ? &CurveA() : s.sensorType == 43 ? &CurveB() : nullptr;
        EXPECT_EQ(row.linearisation, curve) << "sensor type " << s.sensorType;
    }
}

struct TellingPoint {
    std::size_t k;
    double value;  // as far as its digits go
};

struct Curve {
    const char* name;
    const LinearisationTable& (*table)();
    double indexScale;   // 32767 / S, to 15 significant digits
    double indexOffset;  // 0.5 - c0 x 32767 / S, to 15 significant digits
    std::span<const TellingPoint> tellingPoints;
};

constexpr TellingPoint CurveATellingPoints[] = {
    {0, -50.0}, {1, -49.7333984375}, {56, -35.0703125}, {510, 69.58984375}, {511, 69.794921875},
};

constexpr TellingPoint CurveBTellingPoints[] = {
    {0, -40.0}, {1, -39.6952434501262}, {510, 119.361462466931}, {511, 119.680731233466},
};

const Curve Curves[] = {
    {"curve A", &CurveA, 7.50160256410256, -47469.641025641, CurveATellingPoints},
    {"curve B", &CurveB, 6.62870205534876, -44687.5577763392, CurveBTellingPoints},
};

TEST(GoldenCurves, HeadersAreTheFifteenDigitConstants) {
    for (const Curve& c : Curves) {
        EXPECT_EQ(c.table().indexScale, c.indexScale) << c.name;
        EXPECT_EQ(c.table().indexOffset, c.indexOffset) << c.name;
    }
}

// Curve B's points are given to 15 significant digits.
TEST(GoldenCurves, TellingPointsHoldTheirValues) {
    for (const Curve& c : Curves) {
        for (const TellingPoint& p : c.tellingPoints) {
            EXPECT_NEAR(c.table().points[p.k], p.value, 1e-12) << c.name << " point " << p.k;
        }
    }
}

// The points come out of the same double-precision steps whichever way
// they are computed, up to the order of a few operations; a changed
// breakpoint, c0 or S moves some reading by far more than this.
constexpr double ReadingTolerance = 1e-9;

struct Reading {
    int16_t raw;
    double value;
};

// Every 50 counts from just below each curve's interval to its end: at
// least two readings in every segment between breakpoints.
constexpr Reading CurveAReadings[] = {
    {6300, -50.0}, {6350, -49.31266784667969}, {6400, -47.75054931640625}, {6450, -46.18843078613281},
    {6500, -44.626312255859375}, {6550, -43.06419372558594}, {6600, -41.5020751953125}, {6650, -39.935791015625},
    {6700, -38.37367248535156}, {6750, -36.811553955078125}, {6800, -35.24943542480469}, {6850, -33.749825613839285},
    {6900, -32.262093680245535}, {6950, -30.774361746651785}, {7000, -29.250961303710938}, {7050, -27.6888427734375},
    {7100, -26.126724243164062}, {7150, -24.585338774181547}, {7200, -23.097606840587797},
    {7250, -21.609874906994047}, {7300, -20.118175688244047}, {7350, -18.6926963112571}, {7400, -17.27258855646307},
    {7450, -15.852480801669035}, {7500, -14.405343191964286}, {7550, -12.917611258370535},
    {7600, -11.429879324776785}, {7650, -9.945169424081778}, {7700, -8.524669300426137}, {7750, -7.1045615456321025},
    {7800, -5.684453790838068}, {7850, -4.264346036044034}, {7900, -2.8404513272372163}, {7950, -1.4203435724431823},
    {8000, -0.00023581764914740178}, {8050, 1.4198719371448858}, {8100, 2.839979691938921}, {8150, 4.260087446732954},
    {8200, 5.6506214971127715}, {8250, 7.0089854364809785}, {8300, 8.367349375849185}, {8350, 9.72571331521739},
    {8400, 11.084077254585598}, {8450, 12.442441193953805}, {8500, 13.80080513332201}, {8550, 15.162791376528531},
    {8600, 16.521155315896742}, {8650, 17.879519255264945}, {8700, 19.237883194633152}, {8750, 20.596247134001356},
    {8800, 21.954611073369566}, {8850, 23.31297501273777}, {8900, 24.67133895210598}, {8950, 25.986798604329426},
    {9000, 27.288564046223957}, {9050, 28.59032948811849}, {9100, 29.89209493001302}, {9150, 31.19733174641927},
    {9200, 32.499097188313804}, {9250, 33.800862630208336}, {9300, 35.10262807210287}, {9350, 36.4043935139974},
    {9400, 37.70615895589193}, {9450, 39.00792439778646}, {9500, 40.30968983968099}, {9550, 41.611455281575516},
    {9600, 42.91322072347005}, {9650, 44.21498616536458}, {9700, 45.49608154296875}, {9750, 46.745776367187496},
    {9800, 47.9988037109375}, {9850, 49.24849853515625}, {9900, 50.498193359375}, {9950, 51.74788818359375},
    {10000, 52.9975830078125}, {10050, 54.247277832031244}, {10100, 55.49697265625}, {10150, 56.74666748046875},
    {10200, 57.9963623046875}, {10250, 59.24605712890625}, {10300, 60.4766845703125}, {10350, 61.678314208984375},
    {10400, 62.883148193359375}, {10450, 64.08477783203125}, {10500, 65.28640747070312}, {10550, 66.488037109375},
    {10600, 67.68966674804688}, {10650, 68.89129638671875}, {10700, 69.79171752929688},
};
constexpr Reading CurveBReadings[] = {
    {6700, -40.0}, {6750, -39.733338018860465}, {6800, -38.157175237482235}, {6850, -36.576250635012215},
    {6900, -34.9997148844839}, {6950, -33.41592469191187}, {7000, -31.82697509145978}, {7050, -30.242811483780134},
    {7100, -28.65386188332804}, {7150, -27.069698275648392}, {7200, -25.480748675196295}, {7250, -23.896585067516646},
    {7300, -22.312421459836997}, {7350, -20.7234718593849}, {7400, -19.13491696727518}, {7450, -17.537860481106502},
    {7500, -15.94561440604074}, {7550, -14.351864732461538}, {7600, -12.767701124781887}, {7650, -11.178751524329789},
    {7700, -9.590429844000392}, {7750, -7.990018404447104}, {7800, -6.384771885016012}, {7850, -4.785492721869006},
    {7900, -3.188404161102903}, {7950, -1.5961580860371338}, {8000, 0.0012561392871611177},
    {8050, 1.6013144468650016}, {8100, 3.2017258864182887}, {8150, 4.806972405849381}, {8200, 6.407383845402668},
    {8250, 8.01263036483376}, {8300, 9.613041804387047}, {8350, 11.21828832381814}, {8400, 12.818699763371427},
    {8450, 14.419111202924713}, {8500, 16.029637916800926}, {8550, 17.63829889985705}, {8600, 19.251819885883098},
    {8650, 20.873996275257653}, {8700, 22.51286052284438}, {8750, 24.146788432335963}, {8800, 25.76172417190473},
    {8850, 27.345887779584377}, {8900, 28.930051387264026}, {8950, 30.52702677618596}, {9000, 32.13568775924211},
    {9050, 33.74920874526822}, {9100, 35.359723975621385}, {9150, 36.981605174010305}, {9200, 38.59860118806674},
    {9250, 40.21559720212316}, {9300, 41.83747840051209}, {9350, 43.454474414568516}, {9400, 45.076355612957435},
    {9450, 46.69335162701387}, {9500, 48.31523282540279}, {9550, 49.93222883945922}, {9600, 51.55729373296104},
    {9650, 53.18762222925824}, {9700, 54.813040097554534}, {9750, 56.44336859385173}, {9800, 58.068786462148026},
    {9850, 59.69911495844522}, {9900, 61.32453282674153}, {9950, 62.954861323038735}, {10000, 64.58027919133505},
    {10050, 66.21200960968179}, {10100, 67.8508738572685}, {10150, 69.48480176676006}, {10200, 71.12366601434678},
    {10250, 72.75759392383836}, {10300, 74.39645817142507}, {10350, 76.03038608091666}, {10400, 77.66431399040822},
    {10450, 79.30317823799494}, {10500, 80.9371061474865}, {10550, 82.57597039507323}, {10600, 84.2098983045648},
    {10650, 85.85322972347863}, {10700, 87.49575725354649}, {10750, 89.13828478361432}, {10800, 90.78577463250413},
    {10850, 92.42830216257198}, {10900, 94.07579201146179}, {10950, 95.71831954152962}, {11000, 97.36580939041943},
    {11050, 99.00833692048727}, {11100, 100.65929675228381}, {11150, 102.31051490420386}, {11200, 103.96173305612389},
    {11250, 105.61468746787618}, {11300, 107.25721499794403}, {11350, 108.90470484683385},
    {11400, 110.55305399793258}, {11450, 112.21807033457655}, {11500, 113.87807156177279},
    {11550, 115.53522584299566}, {11600, 117.19143256939282}, {11650, 118.84265072131288},
    {11700, 119.67574265898855},
};

TEST_F(GoldenScales, ReadingsAcrossEachCurve) {
    struct CurveReadings {
        int16_t sensorType;
        std::span<const Reading> readings;
    };
    for (const CurveReadings& curve : {CurveReadings{42, CurveAReadings}, CurveReadings{43, CurveBReadings}}) {
        for (const Reading& r : curve.readings) {
            EXPECT_NEAR(DiagFunc0(0, curve.sensorType, r.raw), r.value, ReadingTolerance)
                << "sensor type " << curve.sensorType << ", raw " << r.raw;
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
        double value;
    };
    const Case cases[] = {
        {42, 6328, 0, -50.0},                             // x = 0.5
        {42, 6000, 0, -50.0},
        {42, 0, 0, -50.0},                                // x about -47469
        {42, -32768, 0, -50.0},
        {42, 8000, 12543, -0.00023581764914740178},       // x about 12543.18
        {42, 10000, 27546, 52.9975830078125},
        {42, 10696, 32703, 69.79171752929688},            // x = 32767.5
        {42, 11000, 32703, 69.79171752929688},
        {42, 20000, 32703, 69.79171752929688},            // x about 102562
        {42, 32767, 32703, 69.79171752929688},
        {43, 6741, 0, -40.0},                             // x about -3.48
        {43, 6742, 3, -39.985714536724664},
        {43, 8000, 8342, 0.0012561392871611177},
        {43, 20000, 32703, 119.67574265898855},
        {43, -32768, 0, -40.0},
        {43, 32767, 32703, 119.67574265898855},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(DiagFunc0(0, c.sensorType, c.raw), c.value, ReadingTolerance)
            << "sensor type " << c.sensorType << ", raw " << c.raw << ", index " << c.index;
    }
}

}  // namespace
}  // namespace pelmora::test
