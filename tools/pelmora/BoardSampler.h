// Readings of an attached board through the library's exports, for the
// channels of a log.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/pelmora/Reading.h"

namespace pelmora::tool {

class BoardSampler {
public:
    // `sensorTypes`: what each channel of the board was set to (one per
    // board channel), to convert raw counts with.
    BoardSampler(const LogColumns& columns, int16_t boardChannels, std::vector<int16_t> sensorTypes);

    // A reading of the columns' channels.  With raw counts: one raw read of
    // every channel (DiagFunc1), each converted with DiagFunc0, so that
    // value and count are the same sample; without: GetAllSensors.  Then
    // the fault word (GetFaultFlags).
    Reading Take();

    // The single table's reading, which always shows raw counts: values
    // from GetAllSensors and counts from DiagFunc1 right after it; one
    // channel: one raw read of it (DiagFunc2) converted with DiagFunc0; with
    // raw counts asked for, as Take.
    Reading TakeForTable();

    const std::vector<int16_t>& SensorTypes() const { return sensorTypes; }

private:
    Reading ConvertedRaw();

    LogColumns columns;
    std::vector<int16_t> sensorTypes;
    std::vector<double> values;  // of every channel of the board
    std::vector<int16_t> raw;
};

}  // namespace pelmora::tool
