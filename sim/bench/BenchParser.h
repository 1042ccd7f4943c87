// Reading a bench file (TOML, see docs/bench-files.md) into a BenchConfig.
//
// A file is either wholly good or refused: every problem found (an unknown
// key, a wrong type or range, an unknown board type or one under the wrong
// section, a signal with missing or extra parameters, a place given twice,
// a syntax error, a file that cannot be read) is reported with its file,
// line and column, and then no bench comes back.  Nothing here throws.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/bench/BenchProblem.h"
#include "sim/bench/BenchConfig.h"

namespace pelmora::sim {

struct BenchParse {
    std::optional<BenchConfig> bench;   // only when there is no problem
    std::vector<BenchProblem> problems; // in the order of the file

    bool Ok() const { return bench.has_value(); }
};

// `name` names the text in messages (and becomes the bench's name).
BenchParse ParseBenchText(std::string_view text, std::string_view name) noexcept;
BenchParse ParseBenchFile(const std::string& path) noexcept;

}  // namespace pelmora::sim
