// Where a station's sweeps and events go: CSV, JSON Lines, SQLite, MQTT
// and the live view.  The run calls every output from its one thread, in
// sweep order; an output that fails says why in Error() and gets no more.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/pelmora/station/StationConfig.h"
#include "tools/pelmora/station/SweepRecord.h"

namespace pelmora::tool::station {

// What every output knows of the run it writes.
struct RunInfo {
    std::string runId;  // 16 hex digits, new for every run
    const StationSetup* station = nullptr;
    bool raw = false;
    WallTime started{};
    std::string bench;  // the bench file simulated, if any
};

// How a run went, for the outputs' last words, its summary and exit code.
struct RunSummary {
    uint64_t sweeps = 0;
    uint64_t faultedReads = 0;   // board reads with a fault word
    uint64_t missingReads = 0;   // board reads skipped: the board was still busy (its overruns)
    uint64_t skippedSweeps = 0;  // sweeps the run itself was too late for
    bool interrupted = false;
    bool outputFailed = false;
    std::chrono::nanoseconds lastElapsed{0};
};

class StationOutput {
public:
    virtual ~StationOutput() = default;
    virtual bool Begin(const RunInfo& run) = 0;
    virtual bool Sweep(const SweepRecord& record) = 0;
    virtual bool Event(const StationEvent& event) = 0;
    // Between sweeps, about every few tens of milliseconds (a commit due).
    virtual bool Idle() { return true; }
    // Events of the output itself (a broker gone, messages dropped), taken.
    virtual std::vector<StationEvent> Notices() { return {}; }
    // After the last sweep: everything written, closed.
    virtual bool End(const RunSummary& summary) = 0;
    const std::string& Error() const { return error; }

protected:
    std::string error;
};

std::unique_ptr<StationOutput> MakeCsvOutput(const std::string& path, bool unitsRow);
std::unique_ptr<StationOutput> MakeJsonLinesOutput(const std::string& path);
std::unique_ptr<StationOutput> MakeSqliteOutput(const std::string& path);
std::unique_ptr<StationOutput> MakeMqttOutput(const MqttSetup& setup);
// One line per board (name, fault state, last values of its first
// channels), redrawn in place.
std::unique_ptr<StationOutput> MakeStationView(std::FILE* terminal, int lines);

}  // namespace pelmora::tool::station
