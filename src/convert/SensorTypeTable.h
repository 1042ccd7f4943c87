// The 44 sensor types: engineering units per raw count, and for types 42 and
// 43 a linearisation curve that replaces the plain scale.
#pragma once

#include <cstdint>

#include "convert/LinearisationTable.h"

namespace pelmora {

inline constexpr int16_t DefaultSensorType = 2;

struct SensorTypeRow {
    double unitsPerCount;
    const LinearisationTable* linearisation;  // nullptr: plain scale
};

bool IsSensorType(int32_t sensorType);

// Row of a sensor type 0..43 (the caller checks with IsSensorType).
const SensorTypeRow& SensorTypeOf(int16_t sensorType);

// Raw count to engineering units.  A type outside 0..43 gives 0.0.
double ConvertToUnits(int16_t sensorType, int16_t raw);

}  // namespace pelmora
