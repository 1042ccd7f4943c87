// The sweeps of a station: one schedule on the monotonic clock (sweep k
// due k * interval after the first, so that no sweep shifts the ones after
// it), and a thread per board, so that every board of a sweep is read at
// the same due time and a sweep of many network units costs one round
// trip.  A board still busy with an earlier sweep's call at a due time is
// not called again (one board is never used by two threads at once): it is
// missing from that sweep, counted as an overrun.  Records go to the
// outputs in sweep order, each once all of its boards have answered.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "tools/pelmora/LogRun.h"
#include "tools/pelmora/station/StationOutput.h"

namespace pelmora::tool::station {

struct RunLimits {
    std::optional<uint64_t> count;
    std::optional<std::chrono::nanoseconds> duration;
};

// Attaches and sets up every board (on its own thread), sweeps until a
// limit or `stop`, waits for the calls in progress, and ends every output.
RunSummary RunStation(const StationSetup& station, const RunInfo& run, const RunLimits& limits, LogClock& clock,
                      const std::function<bool()>& stop, std::vector<std::unique_ptr<StationOutput>>& outputs);

// "120 sweeps in 1.19 s (100.0 per second), 0 board reads missing (overruns), 3 with a fault, 0 sweeps skipped"
std::string RunSummaryText(const RunSummary& summary);

// A run id: 16 hex digits from the system's random source.
std::string NewRunId();

}  // namespace pelmora::tool::station
