/*
 * Reads a bench file for a subcommand and moves its bench out to the caller, or prints the
 * problems and returns nothing, leaving the exit code to the caller.
 */
#include "tools/pelmora/BenchFile.h"

#include <cstdio>

#include "sim/bench/BenchParser.h"

namespace pelmora::tool {

std::optional<sim::BenchConfig> LoadBenchFile(const std::string& path, const std::string& command) {
    sim::BenchParse parse = sim::ParseBenchFile(path);
    if (parse.Ok()) return std::move(*parse.bench);
    std::fprintf(stderr, "pelmora %s: the bench file is not used; its problems:\n", command.c_str());
    for (const sim::BenchProblem& p : parse.problems) std::fprintf(stderr, "%s\n", p.Text().c_str());
    return std::nullopt;
}

}  // namespace pelmora::tool
