// The standard set's sensor-type and identity commands.  The gage commands
// are in GageCommands.cpp.
#include "src/board/StdBoard.h"

#include "src/convert/SensorTypeTable.h"

namespace pelmora {

int16_t StdBoard::GetProductID() { return QueryProductId(); }

void StdBoard::SetSensorType(int16_t channel, int16_t sensorType) {
    if (!CheckChannel(channel)) return;
    if (!IsSensorType(sensorType)) return;
    const uint8_t code = SensorCodes()[static_cast<std::size_t>(sensorType)];
    if (code == Unsupported) return;
    InitChannelRecord(channel, sensorType);
    BeginCommand();
    int16_t ch = channel;
    SelectChannel(ch);
    PutByte(static_cast<uint8_t>(Op(OpSetSensorType) | ch));
    PutByte(code);
    SendCommand();
}

}  // namespace pelmora
