#include "convert/SensorTypeTable.h"

namespace pelmora {

namespace {
// ConvertToUnits tells the plain scales from the curves by the type number.
constexpr bool CurvesAreTheLastRows() {
    for (std::size_t t = 0; t < SensorTypeRows.size(); ++t) {
        if ((SensorTypeRows[t].linearisation != nullptr) != (t >= FirstCurveType)) return false;
    }
    return true;
}
static_assert(CurvesAreTheLastRows());
}  // namespace

double ConvertOffTheScales(int16_t sensorType, int16_t raw) {
    if (!IsSensorType(sensorType)) return 0.0;
    return SensorTypeRows[static_cast<std::size_t>(sensorType)].linearisation->Convert(raw);
}

}  // namespace pelmora
