#include "convert/SensorTypeTable.h"

namespace pelmora {

namespace {
// ConvertToUnits tells the plain scales from the curves by the type number:
// the curves must be the rows from FirstCurveType to the last.
constexpr bool CurvesAreTheLastRows() {
    if (detail::CurveTypes.size() != SensorTypeRows.size() - FirstCurveType) return false;
    for (std::size_t i = 0; i < detail::CurveTypes.size(); ++i) {
        if (detail::CurveTypes[i].sensorType != FirstCurveType + static_cast<int>(i)) return false;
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
