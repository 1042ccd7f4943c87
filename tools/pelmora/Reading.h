// One reading of a board as `pelmora read` logs it, and the columns of a
// log: which board and channels, with or without raw counts.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace pelmora::tool {

struct LogColumns {
    int32_t slot = 0;
    int16_t type = 0;
    std::vector<int16_t> channels;  // ascending
    bool raw = false;               // raw counts beside the values
};

struct Reading {
    std::chrono::system_clock::time_point time;  // when it was taken
    std::chrono::nanoseconds elapsed{0};         // since the log's first tick, on the steady clock
    uint32_t faults = 0;                         // the fault word after it
    std::vector<double> values;                  // one per channel of the columns
    std::vector<int16_t> raw;                    // the same, when the columns have raw counts
};

}  // namespace pelmora::tool
