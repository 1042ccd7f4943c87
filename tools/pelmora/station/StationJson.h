// The JSON of a station's sweeps and events, the same in the JSON Lines
// log and in the MQTT messages: times in ISO 8601 UTC with milliseconds,
// the fault word as "0x.." and its flags by name, values by channel name
// (null when the board faulted or was missing: never a stale value).
#pragma once

#include "tools/pelmora/JsonFacts.h"
#include "tools/pelmora/station/StationOutput.h"

namespace pelmora::tool::station {

// {"state", "time", "fault_flags", "faults", "values": {name: v}, "raw": {name: n}}
Json BoardReadJson(const BoardSetup& board, const BoardRead& read, bool raw);
// {"event", "time", "board", "fault_flags", "detail"}
Json EventJson(const StationEvent& event);
// The station's boards and their logged channels with types and units.
Json BoardsJson(const StationSetup& station);

}  // namespace pelmora::tool::station
