// What a slot answers while it holds a placeholder (no board there): every
// reading 0, output arrays left alone, the set-up exports without effect,
// and the fault word it carries.  Asked through a table of the 34 exports,
// so that the same list serves the exports linked into a test program,
// those looked up in a loaded shared library and those of the Windows DLL.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "pelmora.h"

namespace pelmora::test {

// The exports, one pointer each, named as exported.
struct ExportTable {
#define PELMORA_EXPORT_NAME(name) decltype(&::name) name = nullptr;
#include "src/api/ExportNames.inc"
#undef PELMORA_EXPORT_NAME
};

// The exports this program links.
inline ExportTable LinkedExports() {
    ExportTable table;
#define PELMORA_EXPORT_NAME(name) table.name = &::name;
#include "src/api/ExportNames.inc"
#undef PELMORA_EXPORT_NAME
    return table;
}

// `f` is an ExportTable, or any table whose members of these names
// call the exports (the Windows tests' table of the DLL's).
template <class Exports>
void ExpectPlaceholderAnswers(const Exports& f, int32_t index, uint32_t faults) {
    SCOPED_TRACE(testing::Message() << "index " << index);
    EXPECT_EQ(f.GetFaultFlags(index), faults);
    EXPECT_EQ(f.GetBoardAdrs(index), 0u);
    EXPECT_EQ(f.GetStatusFlags(index), 0);
    EXPECT_EQ(f.GetProductID(index), 0);
    EXPECT_EQ(f.GetFWVersion(index), 0);
    EXPECT_EQ(f.GetIoNetVersion(index), 0);
    EXPECT_EQ(f.ChkIoNetReset(index), 0);
    EXPECT_EQ(f.DiagFunc3(index, 0x300), 0);
    EXPECT_EQ(f.DiagFunc3(index, 0x301), 0);
    EXPECT_EQ(f.DiagFunc2(index, 0), 0);
    for (int32_t channel : {0, 1, 5, 31, -1}) EXPECT_EQ(f.GetSensorData(index, channel), 0.0) << channel;
    EXPECT_EQ(f.GetAmbientTemp(index, 0), 0.0);
    EXPECT_EQ(f.Calibrate(index, 0, 3, 1.0), 0.0);
    EXPECT_EQ(f.Calibrate(index, 0, 3, 5.0), 0.0);

    double value = 9.0;
    int16_t word = 9;
    f.GetGageCal(index, 0, &value, &word);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(word, 0);

    std::array<double, 32> values;
    values.fill(7.0);
    f.GetAllSensors(index, values.data());
    std::array<int16_t, 32> raw;
    raw.fill(7);
    f.DiagFunc1(index, raw.data());
    std::array<uint8_t, 16> buffer;
    buffer.fill(7);
    f.Diagnostic(index, 0, 1, 2, 8, buffer.data());
    f.Diagnostic(index, 0, 1, 2, 16, buffer.data());
    for (double v : values) EXPECT_EQ(v, 7.0);
    for (int16_t r : raw) EXPECT_EQ(r, 7);
    for (uint8_t b : buffer) EXPECT_EQ(b, 7);

    // Nothing of these changes a placeholder.
    f.DiagFunc4(index, 0x300, 1);
    f.SetCoefficients(index, 0, 1.0, 2.0, 3.0);
    f.SetGageCal(index, 0, 1.0, 2);
    f.SetGageSpan(index, 0, 5);
    f.SetGageTare(index, 0);
    f.SetGageZero(index, 0);
    f.SetIoNetTimeout(index, 5);
    f.SetSensorType(index, 0, 5);
    f.SetFailMode(index, 0, 1);
    f.SetFilter(index, 0, 1);
    EXPECT_EQ(f.GetFaultFlags(index), faults);
    EXPECT_EQ(f.GetStatusFlags(index), 0);
    EXPECT_EQ(f.GetSensorData(index, 0), 0.0);
    EXPECT_EQ(f.DiagFunc3(index, 0x300), 0);
    value = 9.0;
    word = 9;
    f.GetGageCal(index, 0, &value, &word);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(word, 0);
}

}  // namespace pelmora::test
