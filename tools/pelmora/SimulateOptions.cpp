#include "tools/pelmora/SimulateOptions.h"

#include <cstdio>

#include "tools/pelmora/BenchFile.h"
#include "tools/pelmora/Describe.h"

namespace pelmora::tool {

void AddSimulateOptions(Options& options) {
    const char* const group = "simulated boards";
    options.Flag("simulate",
                 "place a simulated board of that type at that address first\n"
                 "(for network types: start a simulated unit there)",
                 group);
    options.Value("bench", "FILE",
                  "simulate the bench of a bench file instead (see\n"
                  "docs/bench-files.md); its units are served on their own\n"
                  "loopback addresses",
                  group);
}

std::unique_ptr<SimulatedBench> StartBench(const sim::BenchConfig& config, const std::string& command,
                                           const BoardChoice* asked) {
    auto bench = std::make_unique<SimulatedBench>(config);
    if (asked == nullptr || asked->type->kind != BoardKind::IoNet) return bench;
    // Only the unit asked for is worth a note: the others are not read.
    for (std::size_t i = 0; i < bench->Units().size(); ++i) {
        const std::string& problem = bench->Units()[i].problem;
        const sim::UnitConfig& unit = config.units[i];
        if (problem.empty() || unit.address != asked->address) continue;
        std::fprintf(stderr, "pelmora %s: note: the unit of line %d is not served: %s\n", command.c_str(),
                     unit.where.line, problem.c_str());
    }
    return bench;
}

std::unique_ptr<SimulatedBench> StartSimulation(const Options& options, BoardChoice& choice, const std::string& command,
                                                bool& failed) {
    failed = false;
    if (const auto file = options.Get("bench")) {
        const auto config = LoadBenchFile(*file, command);
        if (!config) {
            failed = true;
            return nullptr;
        }
        return StartBench(*config, command, &choice);
    }
    if (!options.Has("simulate")) return nullptr;
    auto bench = std::make_unique<SimulatedBench>(SimulatedBench::OneBoard(*choice.type, choice.address));
    if (choice.type->kind == BoardKind::IoNet) {
        const SimulatedBench::ServedUnit& unit = bench->Units().at(0);
        if (!unit.problem.empty()) {
            std::fprintf(stderr, "pelmora %s: %s\n", command.c_str(), unit.problem.c_str());
            failed = true;
            return nullptr;
        }
        choice.address = unit.address;
    }
    return bench;
}

}  // namespace pelmora::tool
