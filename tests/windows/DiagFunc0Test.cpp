// The conversion test export: a raw count converted with the sensor type
// table alone, whatever board index it is given.
#include <gtest/gtest.h>

#include <array>

#include "tests/windows/LoadedModule.h"

namespace pelmora::wintest {
namespace {

struct Conversion {
    int32_t sensorType;
    int32_t raw;
    double expected;
    double tolerance;
};

constexpr std::array<Conversion, 6> Conversions = {{
    {0, 1000, 1.0, 1e-12},         // scaled voltage range
    {29, -2, -62.0, 1e-12},        // scale with offset
    {42, 6328, -50.0, 1e-9},       // first linearised curve, at a table point
    {43, 20000, 119.6757, 1e-3},   // second linearised curve, between points
    {44, 1000, 0.0, 0.0},          // no such sensor type
    {65536 + 0, 1000, 1.0, 1e-12}, // only the low 16 bits name the type
}};

using ConversionTest = LoadedModule;

TEST_F(ConversionTest, DiagFunc0ConvertsWithTheSensorTypeTable) {
    const Exports& f = Fn();
    for (const Conversion& c : Conversions) {
        for (int32_t index : {0, 15, 16, -1}) {
            EXPECT_NEAR(f.DiagFunc0(index, c.sensorType, c.raw), c.expected, c.tolerance)
                << "type " << c.sensorType << " raw " << c.raw << " index " << index;
        }
    }
}

}  // namespace
}  // namespace pelmora::wintest
