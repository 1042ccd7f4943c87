// What one sweep of a station yields, board by board, and the events
// beside the sweeps (faults, resets, recoveries, refused settings, an
// output's trouble), as every output writes them.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace pelmora::tool::station {

using WallTime = std::chrono::system_clock::time_point;

struct BoardRead {
    enum class State : uint8_t {
        Read,     // values (and raw counts) of the logged channels
        Fault,    // the fault word has bits set: no values, never the stale ones the library returns
        Missing,  // the board was still busy with an earlier sweep's call
    };
    State state = State::Missing;
    WallTime time{};              // when its read began (Read and Fault)
    uint32_t faults = 0;          // the fault word after it
    std::vector<double> values;   // one per logged channel (Read only)
    std::vector<int16_t> raw;     // the same sample's raw counts, with --raw
};

struct SweepRecord {
    uint64_t sweep = 0;
    WallTime due{};                 // the schedule's time of this sweep
    std::vector<BoardRead> boards;  // in the order of the station file
};

struct StationEvent {
    WallTime time{};
    std::string kind;    // "fault", "reset", "recovery", "attach", "setting_refused", "mqtt_..."
    std::string board;   // empty for a station's event
    uint32_t faults = 0;
    std::string detail;  // what a user reads
};

// "read", "fault" or "missing", as the outputs write a board's state.
const char* StateName(BoardRead::State state);

}  // namespace pelmora::tool::station
