// A bench file named on the command line (--bench FILE), read for a
// subcommand: its bench, or nothing after its problems were printed.
#pragma once

#include <optional>
#include <string>

#include "sim/bench/BenchConfig.h"

namespace pelmora::tool {

// Prints every problem of a bad file to stderr, one "FILE:LINE:COLUMN:
// message" line each, under a line naming the command.
std::optional<sim::BenchConfig> LoadBenchFile(const std::string& path, const std::string& command);

}  // namespace pelmora::tool
