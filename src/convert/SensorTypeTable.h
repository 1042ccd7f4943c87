// The 44 sensor types: engineering units per raw count, and for types 42 and
// 43 a linearisation curve that replaces the plain scale.  The table is
// constant data; a conversion is one row lookup and a multiply, or the
// curve's interpolation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "src/convert/LinearisationTable.h"

namespace pelmora {

inline constexpr int16_t DefaultSensorType = 2;
// Types 0..41 are plain scales; 42 and 43, the last two, have curves.
inline constexpr int16_t FirstCurveType = 42;

struct SensorTypeRow {
    double unitsPerCount;
    const LinearisationTable* linearisation;  // nullptr: plain scale
};

namespace detail {

// Units per count of sensor types 0..43.
inline constexpr std::array<double, 44> UnitsPerCount{
    0.001, 0.0005, 0.0005, 0.0002, 0.0001, 0.02,  0.005, 0.01,   0.1,    0.11,  // 0..9
    0.1,   0.17,   0.1,    0.15,   0.1,    0.6,   0.1,   0.5,    0.1,    0.1,   // 10..19
    0.05,  0.1,    0.05,   0.02,   0.01,   0.01,  1.0,   0.02,   0.125,  31.0,  // 20..29
    1.0,   1.0,    0.1,    0.1,    0.1,    0.01,  0.05,  0.01,   0.0125, 0.0125,  // 30..39
    0.01,  0.1,    0.125,  0.125,                                                 // 40..43
};

constexpr std::array<SensorTypeRow, 44> SensorTypeRows() {
    std::array<SensorTypeRow, 44> rows{};
    for (std::size_t t = 0; t < rows.size(); ++t) rows[t] = {UnitsPerCount[t], nullptr};
    rows[42].linearisation = &CurveATable;
    rows[43].linearisation = &CurveBTable;
    return rows;
}

}  // namespace detail

// Constant data, defined here so that every conversion reads it directly.
inline constexpr std::array<SensorTypeRow, 44> SensorTypeRows = detail::SensorTypeRows();

constexpr bool IsSensorType(int32_t sensorType) { return sensorType >= 0 && sensorType < 44; }

// Row of a sensor type 0..43 (the caller checks with IsSensorType; any other
// number reads the default type's row).
inline const SensorTypeRow& SensorTypeOf(int16_t sensorType) {
    return SensorTypeRows[static_cast<std::size_t>(IsSensorType(sensorType) ? sensorType : DefaultSensorType)];
}

// The curve types and the numbers that are no sensor type (0.0).
double ConvertOffTheScales(int16_t sensorType, int16_t raw) noexcept;

// Raw count to engineering units.  A type outside 0..43 gives 0.0.  Inline,
// with one unsigned comparison in front of the plain scales: they are the
// common case, and cost a load and a multiply.
inline double ConvertToUnits(int16_t sensorType, int16_t raw) noexcept {
    const auto type = static_cast<uint16_t>(sensorType);
    if (type >= FirstCurveType) [[unlikely]] return ConvertOffTheScales(sensorType, raw);
    return raw * detail::UnitsPerCount[type];
}

}  // namespace pelmora
