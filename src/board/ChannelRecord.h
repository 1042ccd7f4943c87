// What the library remembers about one input channel.
#pragma once

#include <cstdint>

namespace pelmora {

struct ChannelRecord {
    int16_t sensorType = 0;      // 0..43; 2 after every ResetState
    int16_t gainMultiplier = 0;  // alternate command set: gain = multiplier x mantissa
    int16_t gainMantissa = 0;
};

}  // namespace pelmora
