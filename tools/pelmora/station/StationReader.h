// Reading a station file (TOML, see docs/station-files.md) into a
// StationSetup, with the bench files' reader and messages: a file is
// wholly good or refused, and every problem is reported once with its
// file, line and column.  Nothing here throws.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/bench/BenchProblem.h"
#include "tools/pelmora/station/StationConfig.h"

namespace pelmora::tool::station {

struct StationParse {
    std::optional<StationSetup> station;   // only when there is no problem
    std::vector<sim::BenchProblem> problems;  // in the order of the file

    bool Ok() const { return station.has_value(); }
};

// `name` names the text in messages; a bench file it names is taken
// relative to `directory`.
StationParse ParseStationText(std::string_view text, std::string_view name, const std::string& directory = {}) noexcept;
StationParse ParseStationFile(const std::string& path) noexcept;

}  // namespace pelmora::tool::station
