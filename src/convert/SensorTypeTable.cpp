#include "convert/SensorTypeTable.h"

#include <array>

namespace pelmora {

namespace {

// Units per count of sensor types 0..43.
constexpr std::array<double, 44> UnitsPerCount{
    0.001, 0.0005, 0.0005, 0.0002, 0.0001, 0.02,  0.005, 0.01,   0.1,    0.11,  // 0..9
    0.1,   0.17,   0.1,    0.15,   0.1,    0.6,   0.1,   0.5,    0.1,    0.1,   // 10..19
    0.05,  0.1,    0.05,   0.02,   0.01,   0.01,  1.0,   0.02,   0.125,  31.0,  // 20..29
    1.0,   1.0,    0.1,    0.1,    0.1,    0.01,  0.05,  0.01,   0.0125, 0.0125,  // 30..39
    0.01,  0.1,    0.125,  0.125,                                                 // 40..43
};

std::array<SensorTypeRow, 44> BuildRows() {
    std::array<SensorTypeRow, 44> rows{};
    for (std::size_t t = 0; t < rows.size(); ++t) rows[t] = {UnitsPerCount[t], nullptr};
    rows[42].linearisation = &CurveA();
    rows[43].linearisation = &CurveB();
    return rows;
}

const std::array<SensorTypeRow, 44>& Rows() {
    static const std::array<SensorTypeRow, 44> rows = BuildRows();
    return rows;
}

}  // namespace

bool IsSensorType(int32_t sensorType) { return sensorType >= 0 && sensorType < 44; }

const SensorTypeRow& SensorTypeOf(int16_t sensorType) {
    return Rows()[static_cast<std::size_t>(IsSensorType(sensorType) ? sensorType : DefaultSensorType)];
}

double ConvertToUnits(int16_t sensorType, int16_t raw) {
    if (!IsSensorType(sensorType)) return 0.0;
    // The two curve types go to their tables; every other type is a plain
    // scale read straight from the constant column.
    if (sensorType >= 42) return SensorTypeOf(sensorType).linearisation->Convert(raw);
    return raw * UnitsPerCount[static_cast<std::size_t>(sensorType)];
}

}  // namespace pelmora
