// The --simulate and --bench FILE options of read, info and doctor: the simulated
// bench to start before the board is attached, if any.
#pragma once

#include <memory>
#include <string>

#include "tools/pelmora/BoardOptions.h"
#include "tools/pelmora/Options.h"
#include "tools/pelmora/SimulatedBench.h"

namespace pelmora::tool {

// Declares --simulate and --bench FILE in the group "simulated boards".
void AddSimulateOptions(Options& options);

// Starts the bench the options ask for (nullptr when they ask for none).
// With --simulate a network type's choice gets the address its unit is
// served at.  On failure prints why, sets `failed` and returns nullptr.
std::unique_ptr<SimulatedBench> StartSimulation(const Options& options, BoardChoice& choice, const std::string& command,
                                                bool& failed);

// Starts the bench of a bench file already read.  When `asked` is the
// board about to be read and it is a unit of the bench that is not
// served, notes on stderr why.
std::unique_ptr<SimulatedBench> StartBench(const sim::BenchConfig& config, const std::string& command,
                                           const BoardChoice* asked = nullptr);

}  // namespace pelmora::tool
