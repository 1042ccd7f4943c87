/*
 * Reads an attached board and picks out the channels a log shows. The library calls fill
 * whole-board buffers indexed by channel number, while a Reading holds only the chosen channels,
 * in column order. Each chosen channel must therefore be below the board's channel count and have
 * a sensor type. The buffers are members reused by each reading, so one sampler cannot take two
 * readings at once.
 */
#include "tools/pelmora/BoardSampler.h"

#include "pelmora.h"

namespace pelmora::tool {

BoardSampler::BoardSampler(const LogColumns& logColumns, int16_t boardChannels, std::vector<int16_t> types)
    : columns(logColumns),
      sensorTypes(std::move(types)),
      values(static_cast<std::size_t>(boardChannels)),
      raw(static_cast<std::size_t>(boardChannels)) {}

Reading BoardSampler::ConvertedRaw() {
    Reading reading;
    DiagFunc1(columns.slot, raw.data());
    for (int16_t ch : columns.channels) {
        const auto i = static_cast<std::size_t>(ch);
        reading.raw.push_back(raw[i]);
        // Indexed by board channel, not by column: with channels 0 and 3, raw[3] lands in the
        // second place of the reading.
        reading.values.push_back(DiagFunc0(columns.slot, sensorTypes[i], raw[i]));
    }
    return reading;
}

Reading BoardSampler::Take() {
    Reading reading;
    if (columns.raw) {
        reading = ConvertedRaw();
    } else {
        GetAllSensors(columns.slot, values.data());
        for (int16_t ch : columns.channels) reading.values.push_back(values[static_cast<std::size_t>(ch)]);
    }
    reading.faults = GetFaultFlags(columns.slot);
    return reading;
}

Reading BoardSampler::TakeForTable() {
    Reading reading;
    if (columns.raw) {
        reading = ConvertedRaw();
    } else if (columns.channels.size() == 1) {
        const int16_t ch = columns.channels[0];
        const int16_t count = DiagFunc2(columns.slot, ch);
        reading.raw.push_back(count);
        reading.values.push_back(DiagFunc0(columns.slot, sensorTypes[static_cast<std::size_t>(ch)], count));
    } else {
        // These are two separate reads, so on a changing signal a value and the count beside it
        // may come from different samples.
        GetAllSensors(columns.slot, values.data());
        DiagFunc1(columns.slot, raw.data());
        for (int16_t ch : columns.channels) {
            reading.values.push_back(values[static_cast<std::size_t>(ch)]);
            reading.raw.push_back(raw[static_cast<std::size_t>(ch)]);
        }
    }
    reading.faults = GetFaultFlags(columns.slot);
    return reading;
}

}  // namespace pelmora::tool
