#include "src/convert/SensorTypeTable.h"

namespace pelmora {

double ConvertOffTheScales(int16_t sensorType, int16_t raw) noexcept {
    if (!IsSensorType(sensorType)) return 0.0;
    return SensorTypeRows[static_cast<std::size_t>(sensorType)].linearisation->Convert(raw);
}

}  // namespace pelmora
