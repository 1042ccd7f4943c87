// One board of a station, driven through the library's public interface:
// attached and set up, then read once per sweep.  A fault word with bits
// set marks the read a fault and, with a station that resets, brings a
// reset after the backoff's pause (an attach again, for a board that never
// attached), the settings sent again, and a recovery event when a read is
// clean again.  Not thread-safe: one thread drives one reader, as the
// library wants one board used by one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/pelmora/LogRun.h"
#include "tools/pelmora/station/ResetBackoff.h"
#include "tools/pelmora/station/StationConfig.h"
#include "tools/pelmora/station/SweepRecord.h"

namespace pelmora::tool::station {

class BoardReader {
public:
    BoardReader(const BoardSetup& board, const StationSetup& station, bool raw, LogClock& clock);

    // SetBoardAttr, a reset unless the file says not to, the channels'
    // settings.  Its events tell what failed; false when it did not attach.
    bool Start(std::vector<StationEvent>& events);

    // One sweep's read.
    BoardRead Read(std::vector<StationEvent>& events);

    const BoardSetup& Setup() const { return board; }

private:
    bool Attach(std::vector<StationEvent>& events);
    BoardRead FaultRead();
    void Configure(std::vector<StationEvent>& events);
    // Runs one setting; a fault word that grew is a refusal, reported by name.
    template <class F>
    void Apply(const std::string& setting, F send, std::vector<StationEvent>& events);
    BoardRead Sample();
    // A network unit that restarted has lost its settings: sent again.
    void CheckRestart(std::vector<StationEvent>& events);
    StationEvent Event(const char* kind, uint32_t faults, std::string detail);

    const BoardSetup& board;
    bool raw;
    bool resets;
    LogClock& clock;
    ResetBackoff backoff;
    bool attached = false;
    bool faulted = false;
    std::optional<std::chrono::nanoseconds> lastRestartCheck;
    std::vector<int16_t> sensorTypes;  // of every channel of the board, to convert raw counts with
    std::vector<double> allValues;
    std::vector<int16_t> allRaw;
};

}  // namespace pelmora::tool::station
