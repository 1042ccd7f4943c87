// pelmora bench check FILE: whether a bench file is good, and what it sets up.
#include <cstdio>

#include "tools/pelmora/Commands.h"
#include "tools/pelmora/Options.h"
#include "tools/pelmora/SimulatedBench.h"
#include "sim/bench/BenchDescription.h"
#include "sim/bench/BenchParser.h"

namespace pelmora::tool {

namespace {

const char* const Usage = "usage: pelmora bench check FILE\n";
const char* const Description =
    "Reads a bench file (see docs/bench-files.md) as the simulated library and\n"
    "the tool's --bench read it.  A good file: prints what it sets up (the\n"
    "driver, each board and unit with its type, place, signals and faults) and\n"
    "exits 0, with a note for each unit this tool cannot serve.  A bad one: prints every problem, one 'FILE:LINE:COLUMN: message'\n"
    "line each, and exits 1.\n";

}  // namespace

int RunBench(const Args& args) {
    Options options("bench", Usage, Description);
    if (const auto done = options.Parse(args)) return *done;
    const std::vector<std::string>& words = options.Positional();
    if (words.empty()) return options.Usage("needs 'check FILE'");
    if (words[0] != "check") return options.Usage("unknown action '" + words[0] + "' (the action is 'check')");
    if (words.size() != 2) return options.Usage("'check' takes one FILE");

    const sim::BenchParse parse = sim::ParseBenchFile(words[1]);
    if (!parse.Ok()) {
        for (const sim::BenchProblem& p : parse.problems) std::printf("%s\n", p.Text().c_str());
        return ExitFailed;
    }
    for (const std::string& line : sim::DescribeBench(*parse.bench)) std::printf("%s\n", line.c_str());
    // A good file still may hold units that this tool cannot serve; said
    // here (and in doctor) rather than on every read of another board.
    for (const sim::UnitConfig& unit : parse.bench->units) {
        const auto why = SimulatedBench::WhyNotServable(unit.address);
        if (!why) continue;
        std::printf("note: the unit of line %d is not served by this tool's --bench or 'pelmora unit': %s; "
                    "a program on the simulated library (PELMORA_BENCH) reaches it in-process\n",
                    unit.where.line, why->c_str());
    }
    return ExitOk;
}

}  // namespace pelmora::tool
