// pelmora log STATION: every board of a station file swept on one
// schedule into its outputs (SQLite by default), on real boards or on the
// simulated bench of a bench file.
#include <cstdio>
#include <memory>
#include <vector>

#include "tools/pelmora/BenchFile.h"
#include "tools/pelmora/LogText.h"
#include "tools/pelmora/Options.h"
#include "tools/pelmora/OutputStreams.h"
#include "tools/pelmora/SimulateOptions.h"
#include "tools/pelmora/StopSignal.h"
#include "tools/pelmora/station/StationCommands.h"
#include "tools/pelmora/station/StationReader.h"
#include "tools/pelmora/station/StationRun.h"

namespace pelmora::tool {

namespace {

// Sets up a logging run from the command line and a station file, hands it to RunStation and turns
// the summary into an exit code. The command line is checked first, then the station file, then
// the bench if there is one, and each failure ends the command before any output is made.
// OutputsOf builds the outputs the file asks for, and one more is added for the person watching: a
// live view on a terminal, event lines on stderr otherwise. The parsed station and the bench are
// locals of RunStationLog and stay alive through the whole run.
const char* const Usage =
    "usage: pelmora log STATION [--count N] [--duration SECONDS] [--raw] [--units-row]\n"
    "                   [--bench FILE]\n";
const char* const Description =
    "Attaches every board of the station file STATION (see docs/station-files.md),\n"
    "applies each channel's settings (a refused one is reported by name), and\n"
    "sweeps the whole station every interval of the file: each board on a thread\n"
    "of its own, all at the sweep's due time on one steady schedule.  A board\n"
    "still busy with an earlier sweep is missing from the sweeps it overran.\n"
    "A board with fault flags set has no values in its sweeps and, unless the\n"
    "file says on_fault = \"mark\", is reset after 1 s, 2 s, 4 s ... up to its\n"
    "reset_limit, while the others go on.  One record per sweep goes to every\n"
    "output of the file (an SQLite file <station>.sqlite when it names none);\n"
    "faults, resets and recoveries are events, printed on stderr too.  A\n"
    "terminal shows a live view of the station.\n"
    "\n"
    "The log ends after N sweeps, at the duration, or at Ctrl-C (SIGINT) or\n"
    "SIGTERM, after the calls in progress, with every output complete.\n";
const char* const HelpEnd =
    "Exit code 0 when no board read had a fault (a log ended by Ctrl-C\n"
    "included), 1 when one had, a board did not attach, the station file is\n"
    "bad or an output failed, 2 for a bad command line.\n";

void DeclareOptions(Options& options) {
    options.Value("count", "N", "end after N sweeps");
    options.Value("duration", "SECONDS", "end after SECONDS");
    options.Flag("raw", "log raw counts too: values and counts from one raw read\n(DiagFunc1), converted with DiagFunc0");
    options.Flag("units-row", "give every CSV output its second header line of unit labels");
    options.Value("bench", "FILE",
                  "run on the simulated bench of a bench file (the station\n"
                  "file's own 'bench' otherwise, if any)");
    options.Footer(HelpEnd);
}

// The events on stderr, one line each, when no live view shows them.
class EventLines final : public station::StationOutput {
public:
    // Nothing to prepare and nothing to fail: this output returns true throughout, so it cannot
    // mark a run's output as failed.
    bool Begin(const station::RunInfo&) override { return true; }
    bool Sweep(const station::SweepRecord&) override { return true; }
    bool Event(const station::StationEvent& e) override {
        // The second space is dropped with an empty board name: "TIME oven fault: ..." for a
        // board, "TIME KIND: ..." for an event that belongs to none.
        std::fprintf(stderr, "pelmora log: %s %s%s%s: %s\n", Iso8601Utc(e.time).c_str(), e.board.c_str(),
                     e.board.empty() ? "" : " ", e.kind.c_str(), e.detail.c_str());
        return true;
    }
    bool End(const station::RunSummary&) override { return true; }
};

std::vector<std::unique_ptr<station::StationOutput>> OutputsOf(const station::StationSetup& s, bool unitsRow) {
    std::vector<std::unique_ptr<station::StationOutput>> outputs;
    // The default applies only when the file names no output at all; one CSV output is enough to
    // leave the SQLite file out.
    if (s.outputs.empty()) outputs.push_back(station::MakeSqliteOutput(s.name + ".sqlite"));
    for (const station::OutputSetup& o : s.outputs) {
        switch (o.kind) {
            // Either source turns the units line on: --units-row adds it to every CSV output, and
            // cannot take it away from one that has it in the file.
            case station::OutputKind::Csv: outputs.push_back(station::MakeCsvOutput(o.path, o.unitsRow || unitsRow)); break;
            case station::OutputKind::JsonLines: outputs.push_back(station::MakeJsonLinesOutput(o.path)); break;
            case station::OutputKind::Sqlite: outputs.push_back(station::MakeSqliteOutput(o.path)); break;
            case station::OutputKind::Mqtt: outputs.push_back(station::MakeMqttOutput(o.mqtt)); break;
        }
    }
    return outputs;
}

std::chrono::nanoseconds Nanoseconds(double seconds) {
    // A positive time may round to nothing: 1e-10 s is 0.1 ns and rounds to 0. It is raised to 1
    // ns so that the limit stays above zero.
    return std::max(std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)),
                    std::chrono::nanoseconds(1));
}

}  // namespace

int RunStationLog(const Args& args) {
    Options options("log", Usage, Description);
    DeclareOptions(options);
    if (const auto done = options.Parse(args)) return *done;
    if (options.Positional().size() != 1) return options.Usage("needs one STATION file");
    // A limit that is not given is left as RunLimits sets it.
    station::RunLimits limits;
    if (const auto text = options.Get("count")) {
        const auto count = ParseInteger(*text);
        // Tested while still signed: -1 cast to uint64_t would become an enormous count.
        if (!count || *count < 1) return options.Usage("--count needs a number of sweeps above 0");
        limits.count = static_cast<uint64_t>(*count);
    }
    if (const auto text = options.Get("duration")) {
        const auto seconds = ParseSeconds(*text);
        if (!seconds) return options.Usage("--duration needs a number of seconds above 0");
        limits.duration = Nanoseconds(*seconds);
    }

    // Kept as a local on purpose: setup refers into it and run.station points there, so it must
    // last until RunStation has returned.
    const station::StationParse parse = station::ParseStationFile(options.Positional()[0]);
    if (!parse.Ok()) {
        std::fprintf(stderr, "pelmora log: the station file is not used; its problems:\n");
        // All problems are listed, so a file can be corrected in one go.
        for (const sim::BenchProblem& p : parse.problems) std::fprintf(stderr, "%s\n", p.Text().c_str());
        return ExitFailed;
    }
    const station::StationSetup& setup = *parse.station;
    // The command line's bench wins over the station file's. An empty path from either means no
    // bench, and the boards are then attached without one.
    const std::string benchPath = options.Get("bench").value_or(setup.bench);
    // Declared out here so that the bench outlives the block that starts it and is there while
    // boards are read.
    std::unique_ptr<SimulatedBench> bench;
    if (!benchPath.empty()) {
        const auto config = LoadBenchFile(benchPath, "log");
        if (!config) return ExitFailed;
        bench = StartBench(*config, "log");
    }

    station::RunInfo run;
    // The outputs share this id, which links the records of one run.
    run.runId = station::NewRunId();
    run.station = &setup;
    run.raw = options.Has("raw");
    run.started = std::chrono::system_clock::now();
    run.bench = benchPath;
    std::vector<std::unique_ptr<station::StationOutput>> outputs = OutputsOf(setup, options.Has("units-row"));
    // One or the other, as lines on stderr would break up a view drawn on the same terminal.
    if (IsTerminal(stdout)) {
        outputs.push_back(station::MakeStationView(stdout, TerminalLines(stdout)));
    } else {
        outputs.push_back(std::make_unique<EventLines>());
    }

    // Before the run starts, so that an early Ctrl-C ends it in an orderly way through
    // StopRequested.
    CatchStopSignals();
    KeepRunningOnClosedPipe();
    std::fprintf(stderr, "pelmora log: station %s, run %s\n", setup.name.c_str(), run.runId.c_str());
    SteadyLogClock clock;
    const station::RunSummary summary = station::RunStation(setup, run, limits, clock, StopRequested, outputs);
    std::fprintf(stderr, "pelmora log: %s\n", station::RunSummaryText(summary).c_str());
    // Reads that were missing are not looked at here: a run with missing reads but no faults and
    // no failed output still gives ExitOk.
    return summary.faultedReads == 0 && !summary.outputFailed ? ExitOk : ExitFailed;
}

}  // namespace pelmora::tool
