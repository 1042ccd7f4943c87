// The simulated bench of the station benchmarks: network units of type 431
// (16 channels each) served over loopback UDP, as `pelmora log --bench`
// serves them, and the station of all of them, every channel logged.
#pragma once

#include <string>

#include "sim/bench/BuiltInBench.h"
#include "tools/pelmora/SimulatedBench.h"
#include "tools/pelmora/station/StationConfig.h"

namespace pelmora::bench {

inline sim::BenchConfig UnitsBench(int units) {
    sim::BenchConfig config;
    config.name = "units";
    for (int i = 0; i < units; ++i) {
        sim::UnitConfig unit;
        unit.type = 431;
        unit.firmware = sim::DemoFirmware(431);
        config.units.push_back(unit);
    }
    return config;
}

inline tool::station::StationSetup StationOfUnits(const tool::SimulatedBench& bench) {
    tool::station::StationSetup s;
    s.name = "bench";
    for (std::size_t i = 0; i < bench.Units().size(); ++i) {
        tool::station::BoardSetup b;
        b.name = "u";  // appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "u" + std::string
        b.name += std::to_string(i);
        b.type = FindBoardType(431);
        b.address = bench.Units()[i].address;
        b.slot = static_cast<int32_t>(i);
        for (int16_t c = 0; c < b.type->channelCount; ++c) {
            tool::station::ChannelSetup channel;
            channel.number = c;
            channel.name = "c";
            channel.name += std::to_string(c);
            b.channels.push_back(std::move(channel));
        }
        s.boards.push_back(std::move(b));
    }
    return s;
}

}  // namespace pelmora::bench
